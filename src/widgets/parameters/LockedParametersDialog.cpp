/*
 * Lets the user sort one module's parameters between a tree of unlocked ones and a list of locked
 * ones, and writes the flags on OK. Moves work on three containers beside the widgets:
 * treeParameters maps tree items to parameters, lockedRows maps row tags to parameters, and
 * lockedParameters with releasedParameters record what OK has to write. lockItem and releaseRow
 * are the two single moves, and the button and double-click handlers repeat them and then adjust
 * the buttons. A widget entry and its record must change together, or later lookups miss.
 */
#include "widgets/parameters/LockedParametersDialog.h"

#include "model/module/Nodlet.h"
#include "model/module/PatchModified.h"
#include "model/parameters/Parameter.h"
#include "widgets/GuiFonts.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/dialogs/DialogLayout.h"
#include "widgets/parameters/ParameterPickTree.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

#include <algorithm>

namespace tarvik {

LockedParametersDialog::LockedParametersDialog(wxWindow* parent, Nodlet* m)
    : ModalDialog(parent, _("Locked Parameters").utf8_string())
    , module(m)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    applySkinBackground(panel);
    auto* main = new wxFlexGridSizer(1, 5, 5);
    main->AddGrowableRow(0);
    main->AddGrowableCol(0);
    auto* body = makePickBodySizer();

    tree = makeParameterPickTree(panel, kTreeId, wxSize(250, 200));
    body->Add(tree, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    addButton = new PButton(panel, kAddId, _("Add"));
    addAllButton = new PButton(panel, kAddAllId, _("Add All"));
    removeButton = new PButton(panel, kRemoveId, _("Remove"));
    removeAllButton = new PButton(panel, kRemoveAllId, _("Remove All"));
    for (PButton* button : {addButton, addAllButton, removeButton, removeAllButton})
        buttons->Add(button, 0, wxALL, 5);
    body->Add(buttons, 0, wxALIGN_CENTER_VERTICAL, 0);

    list = new wxListCtrl(panel, kListId, wxDefaultPosition, wxSize(200, 200), wxLC_REPORT, wxDefaultValidator,
                          "listCtrl");
    list->SetFont(GuiFonts::smallSystemFont());
    list->InsertColumn(0, _("Locked Parameters"), wxLIST_FORMAT_LEFT, 190);
    body->Add(list, 0, wxEXPAND | wxALL, 5);
    main->Add(body, 0, wxEXPAND | wxALL, 5);

    main->Add(DialogLayout::skinnedCancelOkRow(panel), 1, wxALL | wxALIGN_CENTER, 5);
    // Nothing is selected yet, so the two buttons that act on a selection start disabled; the
    // selection handlers enable them.
    addButton->Enable(false);
    removeButton->Enable(false);

    panel->SetSizer(main);
    main->Fit(panel);
    SetMinClientSize(main->GetMinSize());
    SetClientSize(main->GetMinSize());

    std::vector<Parameter*> parameters;
    module->getParameters(parameters);
    nextRowTag = 0;
    const wxTreeItemId root = tree->AddRoot(wxString::FromUTF8(module->getName()));
    bool anyInTree = false;
    for (Parameter* p : parameters) {
        if (!p || !isLockable(*p))
            continue;
        // The present flag decides the starting side. Locked parameters go into lockedParameters
        // at once, so OK covers them too, but setting an unchanged flag has no effect there.
        if (p->isLockedForRandom()) {
            appendRow(p);
            lockedParameters.push_back(p);
        } else {
            treeParameters[tree->AppendItem(root, wxString::FromUTF8(p->getName()))] = p;
            anyInTree = true;
        }
    }
    tree->Expand(root);
    addAllButton->Enable(anyInTree);
    removeAllButton->Enable(list->GetItemCount() > 0);

    CentreOnParent(wxBOTH);
    // Keeps the top edge at least 50 pixels down after centring: a dialog centred at y = 20 moves
    // to 50, its x unchanged.
    if (GetPosition().y < 50)
        Move(GetPosition().x, 50);

    Bind(wxEVT_MENU, &LockedParametersDialog::onOK, this, wxID_OK);
    Bind(wxEVT_MENU, &LockedParametersDialog::onCancel, this, wxID_CANCEL);
    Bind(wxEVT_MENU, &LockedParametersDialog::onAdd, this, kAddId);
    Bind(wxEVT_MENU, &LockedParametersDialog::onAddAll, this, kAddAllId);
    Bind(wxEVT_MENU, &LockedParametersDialog::onRemove, this, kRemoveId);
    Bind(wxEVT_MENU, &LockedParametersDialog::onRemoveAll, this, kRemoveAllId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &LockedParametersDialog::onLockedSelected, this, kListId);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &LockedParametersDialog::onLockedDeselected, this, kListId);
    Bind(wxEVT_TREE_SEL_CHANGED, &LockedParametersDialog::onTreeSelectionChanged, this, kTreeId);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &LockedParametersDialog::onLockedActivated, this, kListId);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &LockedParametersDialog::onTreeActivated, this, kTreeId);
}

// Drops the pointers only; the parameters themselves are not deleted here.
LockedParametersDialog::~LockedParametersDialog()
{
    treeParameters.clear();
    lockedRows.clear();
    lockedParameters.clear();
    releasedParameters.clear();
}

bool LockedParametersDialog::isLockable(const Parameter& parameter)
{
    return parameter.getId() >= 0 && parameter.getGUIKind() != 8 && parameter.getType() != Parameter::StringType;
}

void LockedParametersDialog::appendRow(Parameter* parameter)
{
    const long row = list->InsertItem(list->GetItemCount(), wxString::FromUTF8(parameter->getName()));
    // The row carries a tag instead of relying on its index, because deleting a row shifts those
    // below. After rows tagged 0, 1, 2 lose the first, row 0 has tag 1 and still finds its
    // parameter. Tags are not reused while the dialog lives.
    list->SetItemData(row, static_cast<long>(nextRowTag));
    lockedRows[nextRowTag] = parameter;
    ++nextRowTag;
}

void LockedParametersDialog::lockItem(const wxTreeItemId& item)
{
    // An item without a parameter, such as the root, is not in the map and is left where it is.
    auto it = treeParameters.find(item);
    if (it == treeParameters.end())
        return;
    Parameter* parameter = it->second;
    appendRow(parameter);
    // The parameter was copied out above, since erasing ends the iterator. The map entry goes
    // before the tree item, so no record outlives its item.
    treeParameters.erase(it);
    tree->Delete(item);
    lockedParameters.push_back(parameter);
}

void LockedParametersDialog::addSelected()
{
    // The selection is copied first because each lockItem deletes an item from the tree being
    // walked.
    wxArrayTreeItemIds selected;
    tree->GetSelections(selected);
    for (wxTreeItemId item : selected)
        lockItem(item);
    if (list->GetItemCount() > 0)
        removeAllButton->Enable(true);
    if (tree->GetChildrenCount(tree->GetRootItem(), false) == 0)
        addAllButton->Enable(false);
}

void LockedParametersDialog::onAdd(wxCommandEvent&)
{
    addSelected();
}

void LockedParametersDialog::onTreeActivated(wxTreeEvent&)
{
    addSelected();
}

void LockedParametersDialog::onAddAll(wxCommandEvent&)
{
    wxTreeItemIdValue cookie;
    // Starts again from the first child each time, since lockItem has just deleted the previous
    // one. The map check is needed for the loop to end: lockItem leaves an unrecorded item in
    // place, and it would come back as first child for ever.
    for (wxTreeItemId child = tree->GetFirstChild(tree->GetRootItem(), cookie);
         child.IsOk() && treeParameters.count(child);
         child = tree->GetFirstChild(tree->GetRootItem(), cookie))
        lockItem(child);
    removeAllButton->Enable(true);
    addAllButton->Enable(false);
    addButton->Enable(false);
}

wxTreeItemId LockedParametersDialog::insertInTree(Parameter* parameter)
{
    const wxTreeItemId root = tree->GetRootItem();
    const wxString label = wxString::FromUTF8(parameter->getName());
    wxTreeItemIdValue cookie;
    wxTreeItemId previous;
    for (wxTreeItemId child = tree->GetFirstChild(root, cookie); child.IsOk();
         child = tree->GetNextChild(root, cookie)) {
        auto it = treeParameters.find(child);
        // The tree control inserts after a given item, so the child before the first greater id is
        // remembered. With ids 1, 4, 7, a parameter with id 5 stops at 7 and goes in after 4; id 0
        // stops at 1 with no previous child and is prepended; id 9 is appended.
        if (it != treeParameters.end() && it->second->getId() > parameter->getId())
            return previous.IsOk() ? tree->InsertItem(root, previous, label) : tree->PrependItem(root, label);
        previous = child;
    }
    return tree->AppendItem(root, label);
}

void LockedParametersDialog::releaseRow(long row)
{
    // Goes from the row to its tag and from the tag to the parameter. An unknown tag gives null,
    // and the row is then just deleted.
    auto tagged = lockedRows.find(static_cast<int64_t>(list->GetItemData(row)));
    Parameter* parameter = tagged == lockedRows.end() ? nullptr : tagged->second;
    auto it = std::find(lockedParameters.begin(), lockedParameters.end(), parameter);
    if (parameter && it != lockedParameters.end()) {
        // Recorded as released even if it is locked again later. It can stand here more than once
        // after several moves, which does no harm since a repeated mark changes nothing.
        releasedParameters.push_back(parameter);
        lockedParameters.erase(it);
        // Asks the module for the parameter by id, so the tree gets an entry only if the module
        // still has one with that id.
        if (Parameter* own = module->getParameter(parameter->getId()))
            treeParameters[insertInTree(own)] = own;
    }
    // Runs whether or not a parameter was found; the loops in removeSelected and onRemoveAll rely
    // on the row going away to come to an end.
    list->DeleteItem(row);
}

void LockedParametersDialog::removeSelected()
{
    // Each search starts again at -1, because the deletion has moved the later rows up and the old
    // index no longer points at the next one.
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        releaseRow(row);
    if (list->GetItemCount() == 0)
        removeAllButton->Enable(false);
    if (tree->GetChildrenCount(tree->GetRootItem(), false) > 0)
        addAllButton->Enable(true);
}

void LockedParametersDialog::onRemove(wxCommandEvent&)
{
    removeSelected();
}

void LockedParametersDialog::onLockedActivated(wxListEvent&)
{
    removeSelected();
}

void LockedParametersDialog::onRemoveAll(wxCommandEvent&)
{
    // Row 0 is taken until none are left, so shifting indices do not matter.
    while (list->GetItemCount() > 0)
        releaseRow(0);
    removeButton->Enable(false);
    removeAllButton->Enable(false);
    addAllButton->Enable(true);
}

void LockedParametersDialog::onLockedSelected(wxListEvent&)
{
    if (list->GetSelectedItemCount() > 0)
        removeButton->Enable(true);
}

void LockedParametersDialog::onLockedDeselected(wxListEvent&)
{
    removeButton->Enable(false);
}

void LockedParametersDialog::onTreeSelectionChanged(wxTreeEvent&)
{
    wxArrayTreeItemIds selected;
    tree->GetSelections(selected);
    for (wxTreeItemId item : selected)
        addButton->Enable(treeParameters.count(item) > 0);
}

void LockedParametersDialog::onOK(wxCommandEvent&)
{
    // The marks are saved with the parameters: a mark that changes marks its
    // patch modified.
    auto mark = [](Parameter* p, bool locked) {
        if (p->isLockedForRandom() == locked)
            return;
        p->setLockedForRandom(locked);
        markPatchModified(p->getOwner());
    };
    for (Parameter* p : releasedParameters)
        mark(p, false);
    for (Parameter* p : lockedParameters)
        mark(p, true);
    EndModal(wxID_OK);
}

void LockedParametersDialog::onCancel(wxCommandEvent&)
{
    // The flags have not been touched before this point, so there is nothing to restore.
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
