#include "editor/parameters/ModuleNodeOrder.h"

#include <algorithm>

namespace tarvik {

namespace {

template <class Entries>
auto firstGreater(Entries& entries, const std::string& label)
{
    return std::upper_bound(entries.begin(), entries.end(), label,
                            [](const std::string& l, const auto& entry) { return l < entry.label; });
}

} // namespace

ModuleNodeOrder::Node ModuleNodeOrder::before(Node parent, const std::string& label) const
{
    auto found = byParent_.find(parent);
    if (found == byParent_.end())
        return nullptr;
    auto next = firstGreater(found->second, label);
    return next == found->second.end() ? nullptr : next->node;
}

void ModuleNodeOrder::insert(Node parent, const std::string& label, Node node)
{
    std::vector<Entry>& entries = byParent_[parent];
    entries.insert(firstGreater(entries, label), Entry{label, node});
    parentOf_[node] = parent;
}

void ModuleNodeOrder::erase(Node node)
{
    auto parent = parentOf_.find(node);
    if (parent != parentOf_.end()) {
        if (auto siblings = byParent_.find(parent->second); siblings != byParent_.end())
            std::erase_if(siblings->second, [node](const Entry& entry) { return entry.node == node; });
        parentOf_.erase(parent);
    }
    auto under = byParent_.find(node);
    if (under == byParent_.end())
        return;
    std::vector<Entry> children = std::move(under->second);
    byParent_.erase(under);
    for (const Entry& child : children) {
        parentOf_.erase(child.node);
        erase(child.node);
    }
}

} // namespace tarvik
