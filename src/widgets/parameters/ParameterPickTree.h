#pragma once
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace tarvik {

// The tree the parameter dialogs pick parameters from: several items may be
// selected, rows highlight whole, in the small system font.
wxTreeCtrl* makeParameterPickTree(wxWindow* parent, wxWindowID id, const wxSize& size);

// The dialogs' body: the tree, a column of buttons, the chosen list and a
// column of buttons, the tree and the list taking the room.
wxFlexGridSizer* makePickBodySizer();

} // namespace tarvik
