#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

// The module nodes of the parameter pool's trees, kept by label under each
// parent, so that a new node's place is found without reading every
// sibling's text: a group of thousands of modules fills its tree in linear
// time. The labels are those the nodes were inserted with; nodes are the
// tree's opaque item ids.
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
    bool holds(Node node) const { return parentOf_.count(node) > 0; }

private:
    struct Entry {
        std::string label;
        Node node;
    };

    std::unordered_map<Node, std::vector<Entry>> byParent_;
    std::unordered_map<Node, Node> parentOf_;
};

} // namespace tarvik
