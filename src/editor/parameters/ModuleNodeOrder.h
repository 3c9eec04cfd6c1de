#pragma once
#include <cstddef>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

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
    // Where a new label goes: before the node (the first of the parent's
    // nodes with a greater label; null: after the last), which has index
    // of the parent's nodes before it.
    struct Spot {
        Node before = nullptr;
        std::size_t index = 0;
    };

    // The node a new label goes before, or null: after the last.
    Node before(Node parent, const std::string& label) const { return spotFor(parent, label).before; }
    Spot spotFor(Node parent, const std::string& label) const;
    void insert(Node parent, const std::string& label, Node node);
    // The node is deleted, and every node under it with it.
    void erase(Node node);
    bool holds(Node node) const { return placeOf_.count(node) > 0; }
    // How many nodes the parent holds.
    std::size_t count(Node parent) const;

private:
    // A parent's nodes by label; equal labels in the order inserted (the
    // serial), each node's rank among them found in log n.
    using Key = std::pair<std::string, std::uint64_t>;
    using Siblings = __gnu_pbds::tree<Key, Node, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                      __gnu_pbds::tree_order_statistics_node_update>;
    struct Place {
        Node parent;
        Key key;
    };

    std::unordered_map<Node, Siblings> byParent_;
    std::unordered_map<Node, Place> placeOf_;
    std::uint64_t serial_ = 0;
};

} // namespace tarvik
