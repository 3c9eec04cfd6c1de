#pragma once
#include "osc/server/OSCMethod.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

struct OSCContainer;

// The lookups by name among a container's children, so that finding,
// naming and removing a child never walk its siblings.
struct OSCChildIndex {
    // The children of each name (more than one only when a name was given
    // twice), in no particular order.
    std::unordered_map<std::string, std::vector<OSCContainer*>> byName;
    // For a name that has been made unique with "_1", "_2" ...: every
    // suffix below next is in use but for those listed as free.
    struct Suffixes {
        int next = 1;
        std::set<int> free;
    };
    std::unordered_map<std::string, Suffixes> suffixes;
};

// One node of the OSC address space: named child containers (in insertion
// order) and methods (in a map ordered byte-wise, their names also listed in
// insertion order). A container owns its children and methods; the root has
// no parent and no name. Changed only through OSCAddressSpace, under "OSCO".
struct OSCContainer {
    using Children = std::list<std::unique_ptr<OSCContainer>>;

    OSCContainer* parent = nullptr;
    std::string name;
    Children children;
    // This container's entry in its parent's children, and its rank there
    // (later children rank higher).
    Children::iterator place;
    uint64_t rank = 0;
    uint64_t nextRank = 0;
    OSCChildIndex index;
    std::vector<std::string> methodNames;
    std::map<std::string, std::unique_ptr<OSCMethod>> methods;
};

} // namespace tarvik
