/*
 * Builds the tree and the sizer that parameter picking dialogs have in common.
 */
#include "widgets/parameters/ParameterPickTree.h"

#include "widgets/GuiFonts.h"

namespace tarvik {

wxTreeCtrl* makeParameterPickTree(wxWindow* parent, wxWindowID id, const wxSize& size)
{
    // wxTR_MULTIPLE means users of this tree must read GetSelections rather than a single
    // selection.
    auto* tree = new wxTreeCtrl(parent, id, wxDefaultPosition, size,
                                wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_MULTIPLE | wxTR_FULL_ROW_HIGHLIGHT,
                                wxDefaultValidator, "treeCtrl");
    tree->SetIndent(10);
    tree->SetSpacing(10);
    tree->SetFont(GuiFonts::smallSystemFont());
    return tree;
}

wxFlexGridSizer* makePickBodySizer()
{
    // Four columns; 0 and 2 grow, so children must be added in the order tree, buttons, list,
    // buttons.
    auto* body = new wxFlexGridSizer(4, 5, 5);
    body->AddGrowableRow(0);
    body->AddGrowableCol(0);
    body->AddGrowableCol(2);
    return body;
}

} // namespace tarvik
