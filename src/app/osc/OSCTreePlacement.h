#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tarvik {

// Where the "OSC Server" window puts a new container among the children of
// its parent item. Any thread (pure).
struct OSCTreePlacement {
    struct Child {
        std::string label; // the narrow form of the label ("" when it has none)
        bool hasChildren = false;
    };
    // The index the new item takes. Children without children of their own
    // (method items, empty containers) are passed without comparison; the
    // new item goes before the first child with children whose label is
    // greater than name byte-wise, so sub-containers stand in name order
    // after the methods that precede them and a name equal to an existing
    // label goes after it. children.size() appends.
    static size_t insertIndex(const std::vector<Child>& children, const std::string& name);
};

} // namespace tarvik
