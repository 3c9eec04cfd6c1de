#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

class Parameter;
class ParameterSource;

// One exported group parameter as the exported-parameters dialog edits it:
// the inner parameter it forwards to, the group (its owner to be), its id
// in the group, its name and its GUI control kind.
struct ExportEntry {
    Parameter* source = nullptr;
    ParameterSource* owner = nullptr;
    int32_t id = 0;
    std::string name;
    int32_t guiKind = 0;
};

} // namespace tarvik
