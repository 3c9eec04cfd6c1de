#include "editor/parameters/ModuleNodeOrder.h"

namespace tarvik {

ModuleNodeOrder::Node ModuleNodeOrder::before(Node parent, const std::string& label) const
{
    auto found = byParent_.find(parent);
    if (found == byParent_.end())
        return nullptr;
    auto next = found->second.upper_bound(label);
    return next == found->second.end() ? nullptr : next->second;
}

void ModuleNodeOrder::insert(Node parent, const std::string& label, Node node)
{
    Siblings& siblings = byParent_[parent];
    placeOf_[node] = Place{parent, siblings.insert(siblings.upper_bound(label), {label, node})};
}

void ModuleNodeOrder::erase(Node node)
{
    if (auto place = placeOf_.find(node); place != placeOf_.end()) {
        if (auto siblings = byParent_.find(place->second.parent); siblings != byParent_.end())
            siblings->second.erase(place->second.entry);
        placeOf_.erase(place);
    }
    auto under = byParent_.find(node);
    if (under == byParent_.end())
        return;
    Siblings children = std::move(under->second);
    byParent_.erase(under);
    for (const auto& [label, child] : children) {
        placeOf_.erase(child);
        erase(child);
    }
}

} // namespace tarvik
