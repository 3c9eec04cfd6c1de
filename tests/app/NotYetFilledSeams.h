#pragma once
#include <set>
#include <string>

namespace tarvik::test {

// Seams of the program whose implementations are being built elsewhere:
// ProgramSeams lists them and they stay empty until then. A name leaves this
// list together with the line in ProgramSeams::install that fills its seam;
// the start-up tests fail while a listed seam is filled, or an unlisted one
// empty.
inline const std::set<std::string>& notYetFilledSeams()
{
    static const std::set<std::string> names = {
        "UserQuestions", "PluginFileChooser", "ProblemReporter status sink",
    };
    return names;
}

} // namespace tarvik::test
