#pragma once
#include <wx/treectrl.h>

#include <string>
#include <vector>

namespace tarvik::test {

// The palette tree's item at the path of labels below the root; invalid
// when one is missing.
inline wxTreeItemId paletteItem(const wxTreeCtrl* tree, const std::vector<std::string>& labels)
{
    wxTreeItemId at = tree->GetRootItem();
    for (const std::string& label : labels) {
        wxTreeItemIdValue cookie;
        wxTreeItemId child = tree->GetFirstChild(at, cookie);
        while (child.IsOk() && tree->GetItemText(child) != wxString::FromUTF8(label))
            child = tree->GetNextChild(at, cookie);
        if (!child.IsOk())
            return child;
        at = child;
    }
    return at;
}

} // namespace tarvik::test
