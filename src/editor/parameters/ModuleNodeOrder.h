#pragma once
#include <map>
#include <string>
#include <unordered_map>

namespace tarvik {

// The module nodes of the parameter pool's trees, kept by label under each
// parent, so that a new node's place is found without reading every
// sibling's text, and a node goes without a walk over its siblings: a group
// of thousands of modules fills and empties its tree in n log n. The labels
// are those the nodes were inserted with; nodes are the tree's opaque item
// ids.
//
// GUI thread only, like the trees.
class ModuleNodeOrder {
public:
    using Node = void*;

    // The node a new label goes before (the first of the parent's nodes with
    // a greater label), or null: after the last.
    Node before(Node parent, const std::string& label) const;
    void insert(Node parent, const std::string& label, Node node);
    // The node is deleted, and every node under it with it.
    void erase(Node node);
    bool holds(Node node) const { return placeOf_.count(node) > 0; }

private:
    // A parent's nodes by label; equal labels in the order inserted.
    using Siblings = std::multimap<std::string, Node>;
    struct Place {
        Node parent;
        Siblings::iterator entry;
    };

    std::unordered_map<Node, Siblings> byParent_;
    std::unordered_map<Node, Place> placeOf_;
};

} // namespace tarvik
