#pragma once
#include <wx/treebase.h>

#include <functional>

namespace tarvik {

// Orders tree item ids by their handle, so that they can key a map.
struct TreeItemOrder {
    bool operator()(const wxTreeItemId& a, const wxTreeItemId& b) const
    {
        return std::less<void*>()(a.GetID(), b.GetID());
    }
};

} // namespace tarvik
