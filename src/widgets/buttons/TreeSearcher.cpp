/*
 * Builds the search bar and moves the tree's selection from match to match. Return and Ctrl+F
 * arrive as menu commands with the find id, and onFindNext passes them to findNext. That reads the
 * selection and the search text afresh, lets TreeSearch walk the tree through the adapter
 * TreeCtrlView, and selects the result. The selection is thus the search's position: selecting
 * another item by hand moves the starting point.
 */
#include "widgets/buttons/TreeSearcher.h"

#include "widgets/GuiFonts.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/TreeSearch.h"
#include "widgets/controls/text/TextBox.h"

#include <wx/accel.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace tarvik {

namespace {

// The toolkit's tree control seen through TreeSearch::Tree.
class TreeCtrlView : public TreeSearch::Tree {
public:
    explicit TreeCtrlView(wxTreeCtrl* tree)
        : tree_(tree)
    {
    }
    // An invalid wxTreeItemId has a null ID, which TreeSearch takes as "none", so running out of
    // parents, children or siblings needs no extra check in this adapter.
    TreeSearch::Item root() const override { return tree_->GetRootItem().GetID(); }
    TreeSearch::Item parent(TreeSearch::Item item) const override { return tree_->GetItemParent(id(item)).GetID(); }
    TreeSearch::Item firstChild(TreeSearch::Item item) const override
    {
        // GetFirstChild requires the cookie, but it is dropped, since further children are reached
        // through nextSibling.
        wxTreeItemIdValue cookie;
        return tree_->GetFirstChild(id(item), cookie).GetID();
    }
    TreeSearch::Item nextSibling(TreeSearch::Item item) const override
    {
        return tree_->GetNextSibling(id(item)).GetID();
    }
    std::string text(TreeSearch::Item item) const override
    {
        return std::string(tree_->GetItemText(id(item)).utf8_str());
    }

private:
    static wxTreeItemId id(TreeSearch::Item item) { return wxTreeItemId(item); }
    wxTreeCtrl* tree_;
};

} // namespace

TreeSearcher::TreeSearcher(wxWindow* parent, wxTreeCtrl* tree)
    : PToolBar(parent, wxID_ANY)
    , tree_(tree)
{
    wxAcceleratorEntry entries[2];
    entries[0].Set(wxACCEL_CTRL, 'F', kFindNextId);
    entries[1].Set(wxACCEL_NORMAL, WXK_RETURN, kFindNextId);
    SetAcceleratorTable(wxAcceleratorTable(2, entries));

    searchField_ = new TextBox(this, wxID_ANY, wxEmptyString);
    searchField_->SetFont(GuiFonts::controlFont(1.0));

    sizer->AddSpacer(5);
    sizer->Add(searchField_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    fitToRow();
    sizer->AddSpacer(5);
    findButton_ = new PButton(this, kFindNextId, _("Find Next"));
    addControl(findButton_);
    searchField_->SetFocus();

    Bind(wxEVT_MENU, &TreeSearcher::onFindNext, this, kFindNextId);
}

void TreeSearcher::findNext()
{
    // With a root present TreeSearch::findNext returns an item, so found is valid below; an empty
    // tree has to leave here.
    const wxTreeItemId root = tree_->GetRootItem();
    if (!root.IsOk())
        return;
    current_ = tree_->GetSelection();
    if (!current_.IsOk())
        current_ = root;
    TreeCtrlView view(tree_);
    const wxTreeItemId found(TreeSearch::findNext(view, current_.GetID(), std::string(searchField_->GetValue().utf8_str())));
    current_ = found;
    tree_->EnsureVisible(found);
    tree_->SelectItem(found);
}

void TreeSearcher::onFindNext(wxCommandEvent&)
{
    findNext();
}

} // namespace tarvik
