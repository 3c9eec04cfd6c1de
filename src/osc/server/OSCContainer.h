#pragma once
#include "osc/server/OSCMethod.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// One node of the OSC address space: named child containers (in insertion
// order) and methods (in a map ordered byte-wise, their names also listed in
// insertion order). A container owns its children and methods; the root has
// no parent and no name. Changed only through OSCAddressSpace, under "OSCO".
struct OSCContainer {
    OSCContainer* parent = nullptr;
    std::vector<std::string> childNames;
    std::vector<std::unique_ptr<OSCContainer>> children;
    std::vector<std::string> methodNames;
    std::map<std::string, std::unique_ptr<OSCMethod>> methods;
};

} // namespace tarvik
