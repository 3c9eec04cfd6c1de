/*
 * Keeps two maps in step: one holds each parent's nodes sorted by label and serial, the other
 * leads from a node back to its parent and key. insert() writes both, and erase() uses the second
 * to reach the entry in the first. Nodes are never dereferenced, so an id may be erased after its
 * tree item is gone.
 */
#include "editor/parameters/ModuleNodeOrder.h"

#include <limits>
#include <vector>

namespace tarvik {

ModuleNodeOrder::Spot ModuleNodeOrder::spotFor(Node parent, const std::string& label) const
{
    auto found = byParent_.find(parent);
    if (found == byParent_.end())
        return {};
    // Past every node of an equal label: no serial is the largest.
    const Key past{label, std::numeric_limits<std::uint64_t>::max()};
    auto next = found->second.upper_bound(past);
    if (next == found->second.end())
        return {nullptr, found->second.size()};
    return {next->second, found->second.order_of_key(past)};
}

void ModuleNodeOrder::insert(Node parent, const std::string& label, Node node)
{
    Key key{label, serial_++};
    byParent_[parent].insert({key, node});
    placeOf_[node] = Place{parent, std::move(key)};
}

void ModuleNodeOrder::erase(Node node)
{
    if (auto place = placeOf_.find(node); place != placeOf_.end()) {
        if (auto siblings = byParent_.find(place->second.parent); siblings != byParent_.end())
            siblings->second.erase(place->second.key);
        placeOf_.erase(place);
    }
    auto under = byParent_.find(node);
    if (under == byParent_.end())
        return;
    std::vector<Node> children;
    children.reserve(under->second.size());
    for (const auto& entry : under->second)
        children.push_back(entry.second);
    byParent_.erase(under);
    // The children's places go first, since their sibling set is already gone; the recursive call
    // then only clears what stands below the child.
    for (Node child : children) {
        placeOf_.erase(child);
        erase(child);
    }
}

std::size_t ModuleNodeOrder::count(Node parent) const
{
    auto found = byParent_.find(parent);
    return found == byParent_.end() ? 0 : found->second.size();
}

} // namespace tarvik
