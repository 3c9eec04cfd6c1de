#pragma once
#include "editor/commands/CommandTestSupport.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvik::test {

// One command for the round-trip table: make builds what the command needs
// in the group (the root when null) and returns the command, not yet done.
struct RoundTripCase {
    std::string name;
    std::function<wxCommand*(CommandFixture& f, NodletGroup* group)> makeIn;
    bool changes = true;  // Do changes the saved patch
    bool inGroup = true;  // made for a group that can be deleted

    wxCommand* make(CommandFixture& f, NodletGroup* group = nullptr) const { return makeIn(f, group ? group : f.root); }
};

std::vector<RoundTripCase> roundTripCases();

inline void PrintTo(const RoundTripCase& c, std::ostream* out)
{
    *out << c.name;
}

} // namespace tarvik::test
