/*
 * Lets the user choose which parameters of a group's modules are exported, in what order, and with
 * which name and GUI control. The tree offers parameters that are not exported yet, the list shows
 * the exported ones, and adding or removing moves a parameter between the two. All edits go to the
 * working copies in entries, where the index of an entry is also its list row, so each change must
 * touch both together. The group itself is written only when OK hands the entries to
 * ExportedParametersCommit; Cancel drops them with the dialog. The flags structureChanged and
 * refreshWindow record what kind of edit was made along the way.
 */
#include "widgets/parameters/VirtualParametersDialog.h"

#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "util/Log.h"
#include "widgets/GuiFonts.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/parameters/ParameterPickTree.h"
#include "widgets/controls/Choice.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/dialogs/DialogLayout.h"
#include "widgets/dialogs/RenameDialog.h"
#include "widgets/parameters/ExportedParametersCommit.h"
#include "widgets/parameters/GuiControlKinds.h"
#include "widgets/windows/ModuleWindow.h"

#include <wx/accel.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <set>
#include <utility>

namespace tarvik {

namespace {

// Gives an empty text for a null parameter or one without an owner module, so a row can be written
// in either case.
wxString moduleNameOf(const Parameter* p)
{
    const Nodlet* module = p ? p->getOwnerModule() : nullptr;
    return module ? wxString::FromUTF8(module->getName()) : wxString();
}

// Both hints are stored untranslated and go through the translation where they are shown: once
// when the body is built and again in switchNaming.
const char* const kParameterNamesHint = "Defaults to parameter names, press s for source names";
const char* const kSourceNamesHint = "Defaults to source names, press p for parameter names";

} // namespace

VirtualParametersDialog::VirtualParametersDialog(wxWindow* parent, NodletGroup* g)
    : ModalDialog(parent, _("Exported group parameters").utf8_string(), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , group(g)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    applySkinBackground(panel);
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    outer->AddGrowableRow(0);
    outer->AddGrowableCol(0);
    auto* main = new wxFlexGridSizer(1, 5, 5);
    main->AddGrowableRow(0);
    main->AddGrowableCol(0);
    main->Add(buildBody(panel), 0, wxEXPAND | wxALL, 5);
    main->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
              wxEXPAND);
    main->Add(DialogLayout::skinnedCancelOkRow(panel), 0, wxALIGN_CENTER | wxALL, 5);
    panel->SetSizer(main);
    main->Fit(panel);
    outer->Add(panel, 0, wxEXPAND);
    SetSizer(outer);
    outer->SetSizeHints(this);

    // Nothing is selected yet; the selection handlers turn the buttons on when a row or tree item
    // can be acted on.
    for (PButton* button : {addButton, removeButton, upButton, downButton, renameButton, guiControlButton})
        button->Enable(false);

    // The list must be filled first, because fillTree leaves out the parameters that entries
    // already holds.
    fillList();
    fillTree();

    CentreOnParent(wxBOTH);
    // Keeps the title bar reachable when the dialog is centred on a parent near the top of the
    // screen: a y of -20 becomes 50.
    if (GetPosition().y < 50)
        Move(GetPosition().x, 50);
    // Bound last, so events raised while the controls are being filled do not reach the handlers.
    bindEvents();
}

// Creates the controls that the constructor then disables, fills and binds, so it has to run
// before any of those steps.
wxSizer* VirtualParametersDialog::buildBody(wxWindow* panel)
{
    auto* body = makePickBodySizer();
    tree = makeParameterPickTree(panel, kTreeId, wxSize(200, 300));
    body->Add(tree, 0, wxEXPAND | wxALL, 5);

    auto* addBox = new wxBoxSizer(wxVERTICAL);
    addButton = new PButton(panel, kAddId, _("Add"));
    removeButton = new PButton(panel, kRemoveId, _("Remove"));
    addBox->Add(addButton);
    addBox->Add(removeButton);
    body->Add(addBox, 0, wxALIGN_CENTER_VERTICAL);

    list = new wxListCtrl(panel, kListId, wxDefaultPosition, wxSize(450, 300), wxLC_REPORT, wxDefaultValidator,
                          "listCtrl");
    list->SetFont(GuiFonts::smallSystemFont());
    list->InsertColumn(0, _("Source"), wxLIST_FORMAT_LEFT, 120);
    list->InsertColumn(1, _("Parameter"), wxLIST_FORMAT_LEFT, 120);
    list->InsertColumn(2, _("GUI Control"), wxLIST_FORMAT_LEFT, 110);
    list->InsertColumn(3, _("Original Name"), wxLIST_FORMAT_LEFT, 120);
    // The keys arrive as menu events with the ids of the Rename and GUI Control buttons, and so
    // reach the same handlers. They do not pass through the buttons, which is why those handlers
    // check the selection themselves.
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_NORMAL, WXK_F2, kRenameId);
    keys[1].Set(wxACCEL_CMD, 'G', kGuiControlId);
    list->SetAcceleratorTable(wxAcceleratorTable(2, keys));
    body->Add(list, 0, wxEXPAND | wxALL, 5);

    body->Add(buildSideButtons(panel), 0, wxALIGN_CENTER_VERTICAL);
    hintText = new StaticText(panel, wxID_ANY, _(kParameterNamesHint));
    body->Add(hintText);
    return body;
}

wxSizer* VirtualParametersDialog::buildSideButtons(wxWindow* panel)
{
    auto* side = new wxBoxSizer(wxVERTICAL);
    upButton = new PButton(panel, kUpId, _("Up"));
    downButton = new PButton(panel, kDownId, _("Down"));
    renameButton = new PButton(panel, kRenameId, _("Rename"));
    guiControlButton = new PButton(panel, kGuiControlId, _("GUI Control"));
    side->Add(upButton);
    side->Add(downButton);
    side->Add(10, 30);
    side->Add(renameButton);
    side->Add(guiControlButton);
    side->Add(new StaticText(panel, wxID_ANY, _("Columns")));
    // The choice offers 1 to 32, so its index is the column count less one; onOK adds the one
    // back.
    wxString counts[32];
    for (size_t i = 0; i < 32; ++i)
        counts[i] = wxString::Format("%zu", i + 1);
    columnsChoice = new Choice(panel, kColumnsId, wxSize(60, -1), 32, counts);
    int columns = 1;
    if (Parameter* numColumns = group->getParameter(Nodlet::ParamNumColumns))
        numColumns->getValue(columns);
    // A group without the parameter shows 1 column, and a stored count outside the offered range
    // is pulled in: 40 selects index 31.
    columnsChoice->SetSelection(std::clamp(columns, 1, 32) - 1);
    side->Add(columnsChoice, 0, wxALL, 5);
    return side;
}

void VirtualParametersDialog::bindEvents()
{
    Bind(wxEVT_MENU, &VirtualParametersDialog::onOK, this, wxID_OK);
    Bind(wxEVT_MENU, &VirtualParametersDialog::onCancel, this, wxID_CANCEL);
    Bind(wxEVT_MENU, &VirtualParametersDialog::onAdd, this, kAddId);
    Bind(wxEVT_MENU, &VirtualParametersDialog::onRemove, this, kRemoveId);
    Bind(wxEVT_MENU, &VirtualParametersDialog::onRename, this, kRenameId);
    Bind(wxEVT_MENU, &VirtualParametersDialog::onGuiControl, this, kGuiControlId);
    Bind(wxEVT_MENU, &VirtualParametersDialog::onUp, this, kUpId);
    Bind(wxEVT_MENU, &VirtualParametersDialog::onDown, this, kDownId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &VirtualParametersDialog::onListItemSelected, this, kListId);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &VirtualParametersDialog::onListItemDeselected, this, kListId);
    Bind(wxEVT_TREE_SEL_CHANGED, &VirtualParametersDialog::onTreeSelectionChanged, this, kTreeId);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &VirtualParametersDialog::onListItemActivated, this, kListId);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, &VirtualParametersDialog::onTreeItemActivated, this, kTreeId);
    Bind(wxEVT_TREE_KEY_DOWN, &VirtualParametersDialog::onTreeKeyDown, this, kTreeId);
    Bind(wxEVT_LIST_KEY_DOWN, &VirtualParametersDialog::onListKeyDown, this, kListId);
}

// The dialog owns the entries still in the list and deletes them after OK and Cancel alike. The
// parameters they point to are not deleted.
VirtualParametersDialog::~VirtualParametersDialog()
{
    for (ExportEntry* entry : entries)
        delete entry;
    entries.clear();
    treeParameters.clear();
    moduleItems.clear();
}

void VirtualParametersDialog::fillList()
{
    entries = ExportedParametersCommit::currentEntries(*group);
    // Each row is inserted empty and then written, because writeRow can only set columns of a row
    // that exists. Rows and entries start out with equal indices here.
    for (size_t i = 0; i < entries.size(); ++i) {
        list->InsertItem(static_cast<long>(i), wxString());
        writeRow(static_cast<long>(i));
    }
}

void VirtualParametersDialog::fillTree()
{
    // Collected once as a set, so the check for each parameter below does not have to walk the
    // entries again.
    std::set<Parameter*> exported;
    for (const ExportEntry* entry : entries)
        exported.insert(entry->source);
    const wxTreeItemId root = tree->AddRoot(wxString::FromUTF8(group->getName()));
    std::vector<std::string> uids;
    group->getChildUIDs(uids);
    for (const std::string& uid : uids) {
        Nodlet* module = findNodletByUID(uid);
        if (!module)
            continue;
        const wxTreeItemId item = tree->AppendItem(root, wxString::FromUTF8(module->getName()));
        // Recorded even when all parameters of the module are exported, because remove needs the
        // module's item to hang a returned parameter under.
        moduleItems[module] = item;
        std::vector<Parameter*> parameters;
        module->getRemoteParameters(parameters);
        for (Parameter* p : parameters) {
            if (!p || p->getName().empty() || exported.count(p))
                continue;
            // The parameter is stored twice: in the item data, which addSelected and remove read,
            // and in the map, which tells onTreeSelectionChanged that the item can be added.
            treeParameters[tree->AppendItem(item, wxString::FromUTF8(p->getName()), -1, -1, new ParamItemData(p))] =
                p;
        }
        tree->Expand(item);
    }
    tree->Expand(root);
}

// Rewrites all four columns from the entry. The row must exist in both the list and entries; an
// entry without a source leaves the module and original name blank.
void VirtualParametersDialog::writeRow(long row)
{
    const ExportEntry& entry = *entries[static_cast<size_t>(row)];
    list->SetItem(row, 0, moduleNameOf(entry.source));
    list->SetItem(row, 1, wxString::FromUTF8(entry.name));
    list->SetItem(row, 2, wxString::FromUTF8(guiControlLabel(entry.guiKind)));
    list->SetItem(row, 3, entry.source ? wxString::FromUTF8(entry.source->getName()) : wxString());
}

// Answers -1 when no row is selected, which callers must check before using it as an index.
long VirtualParametersDialog::firstSelectedRow() const
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void VirtualParametersDialog::addSelected()
{
    wxArrayTreeItemIds selected;
    tree->GetSelections(selected);
    // Works on a copy of the selection, since items are deleted from the tree during the loop.
    // Selected module items carry no parameter data and are passed over.
    for (wxTreeItemId item : selected) {
        // The map is keyed by the item's handle, so the key goes before the item itself is
        // deleted.
        treeParameters.erase(item);
        auto* data = dynamic_cast<ParamItemData*>(tree->GetItemData(item));
        if (!data || !data->parameter)
            continue;
        Parameter* p = data->parameter;
        const std::string name = ExportedParametersCommit::exportName(*p, sourceNames);
        // The id is worked out from the entries gathered so far, so with several items selected
        // each one takes the earlier additions into account. The GUI control starts as the
        // parameter's own kind.
        auto* entry = new ExportEntry{p, group, ExportedParametersCommit::nextId(entries), name, p->getGUIKind()};
        // Deleting the item also frees its item data; the parameter pointer was copied out
        // beforehand.
        tree->Delete(item);
        entries.push_back(entry);
        // Appending at the end of both the list and entries keeps row and index equal.
        const long row = list->InsertItem(list->GetItemCount(), wxString());
        writeRow(row);
        structureChanged = true;
        refreshWindow = false;
    }
}

void VirtualParametersDialog::remove()
{
    // Asks for the first selected row anew each time, because a deletion shifts the rows after it.
    // With rows 1 and 3 selected, removing 1 turns the old row 3 into row 2, which is found next.
    for (long row = firstSelectedRow(); row >= 0; row = firstSelectedRow()) {
        list->DeleteItem(row);
        if (static_cast<size_t>(row) >= entries.size()) {
            Log::error("VirtualParametersDialog::remove - invalid ID!");
            return;
        }
        ExportEntry* entry = entries[static_cast<size_t>(row)];
        entries.erase(entries.begin() + row);
        Parameter* source = entry->source;
        // A null source finds nothing, as fillTree never records a null module. When no module
        // item is found, the entry is dropped without returning to the tree.
        auto owner = moduleItems.find(source ? source->getOwner() : nullptr);
        if (owner != moduleItems.end()) {
            const wxTreeItemId parent = owner->second;
            wxTreeItemId before;
            wxTreeItemIdValue cookie;
            // Looks for the first sibling with a higher id, so the parameter returns to its place
            // by id. With children 2, 5 and 9, a returning 7 stops at 9 and goes in after 5; a
            // returning 1 has no previous sibling and is prepended; a 12 finds no higher id and is
            // appended.
            for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
                 child = tree->GetNextChild(parent, cookie)) {
                auto* data = dynamic_cast<ParamItemData*>(tree->GetItemData(child));
                if (data && data->parameter && data->parameter->getId() > source->getId()) {
                    before = child;
                    break;
                }
            }
            const wxString label = wxString::FromUTF8(source->getName());
            wxTreeItemId item;
            if (!before.IsOk()) {
                item = tree->AppendItem(parent, label, -1, -1, new ParamItemData(source));
            } else {
                const wxTreeItemId previous = tree->GetPrevSibling(before);
                item = previous.IsOk() ? tree->InsertItem(parent, previous, label, -1, -1, new ParamItemData(source))
                                       : tree->PrependItem(parent, label, -1, -1, new ParamItemData(source));
            }
            // Without this the returned item could not enable the Add button.
            treeParameters[item] = source;
        }
        // The entry has already left entries, so the destructor will not delete it a second time.
        delete entry;
        structureChanged = true;
        refreshWindow = false;
    }
}

void VirtualParametersDialog::onAdd(wxCommandEvent&)
{
    addSelected();
}

// Adds the whole tree selection, not just the activated item; activating a module item alone adds
// nothing.
void VirtualParametersDialog::onTreeItemActivated(wxTreeEvent&)
{
    addSelected();
}

void VirtualParametersDialog::onRemove(wxCommandEvent&)
{
    remove();
}

// Removes all selected rows, not just the activated one.
void VirtualParametersDialog::onListItemActivated(wxListEvent&)
{
    remove();
}

// Gives the same name to every selected row, in the entry and in the list. Only the exported name
// changes; the parameter keeps its own, shown in the last column.
void VirtualParametersDialog::renameSelected(const std::string& name)
{
    for (long row = firstSelectedRow(); row >= 0 && static_cast<size_t>(row) < entries.size();
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        entries[static_cast<size_t>(row)]->name = name;
        list->SetItem(row, 1, wxString::FromUTF8(name));
    }
    // After an add, remove or move, a rename leaves refreshWindow as it stands.
    if (!structureChanged)
        refreshWindow = true;
}

void VirtualParametersDialog::onRename(wxCommandEvent&)
{
    // With several rows selected, the prompt starts from the name of the first, though the answer
    // goes to all of them.
    const long row = firstSelectedRow();
    if (row < 0 || static_cast<size_t>(row) >= entries.size())
        return;
    RenameDialog dialog(this, wxString::FromUTF8(entries[static_cast<size_t>(row)]->name));
    if (dialog.ShowModal() == wxID_OK)
        renameSelected(dialog.value.utf8_string());
}

// Applies one kind to every selected row, keeping the entry and its shown label in step.
void VirtualParametersDialog::setSelectedGuiKind(int kind)
{
    for (long row = firstSelectedRow(); row >= 0 && static_cast<size_t>(row) < entries.size();
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        entries[static_cast<size_t>(row)]->guiKind = kind;
        list->SetItem(row, 2, wxString::FromUTF8(guiControlLabel(kind)));
    }
    refreshWindow = true;
}

void VirtualParametersDialog::onGuiControl(wxCommandEvent&)
{
    const long row = firstSelectedRow();
    if (row < 0 || static_cast<size_t>(row) >= entries.size())
        return;
    // The choice answers a position in the list of offered kinds, not a kind, so it is translated
    // first. No answer leaves the rows unchanged.
    if (auto position = GuiControlKinds::choose(this, entries[static_cast<size_t>(row)]->name))
        setSelectedGuiKind(GuiControlKinds::offeredKind(*position));
}

// Exchanges two rows and leaves only the moved one selected. Both indices must be valid; onUp and
// onDown check this before calling.
void VirtualParametersDialog::moveRow(long from, long to)
{
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (row != from)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    auto& a = entries[static_cast<size_t>(from)];
    auto& b = entries[static_cast<size_t>(to)];
    std::swap(a, b);
    // Swapping the ids back ties them to the position, not to the entry. If row 0 holds A with id
    // 5 and row 1 holds B with id 6, the result is B with id 5 above A with id 6.
    std::swap(a->id, b->id);
    writeRow(from);
    writeRow(to);
    // The old row is deselected before the new one is selected, because a deselect event turns all
    // row buttons off and the select event turns them on again.
    list->SetItemState(from, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list->SetItemState(to, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Set outright, since onListItemSelected only ever enables these two and would not turn Up off
    // at the top row.
    upButton->Enable(to != 0);
    downButton->Enable(to + 1 < list->GetItemCount());
    structureChanged = true;
    refreshWindow = false;
}

void VirtualParametersDialog::onUp(wxCommandEvent&)
{
    // Only the first selected row moves; moveRow deselects the others.
    const long row = firstSelectedRow();
    if (row > 0 && static_cast<size_t>(row) < entries.size())
        moveRow(row, row - 1);
}

void VirtualParametersDialog::onDown(wxCommandEvent&)
{
    const long row = firstSelectedRow();
    // Adding one to the row, not subtracting from the size, keeps the unsigned comparison right
    // for an empty list.
    if (row >= 0 && static_cast<size_t>(row) + 1 < entries.size())
        moveRow(row, row + 1);
}

// Judges by the first selected row, not by the row of the event. It only turns buttons on: in a
// list of three, selecting row 0 enables Down and leaves Up as it was.
void VirtualParametersDialog::onListItemSelected(wxListEvent&)
{
    const long row = firstSelectedRow();
    if (row < 0)
        return;
    if (row != 0)
        upButton->Enable(true);
    if (row != list->GetItemCount() - 1)
        downButton->Enable(true);
    renameButton->Enable(true);
    removeButton->Enable(true);
    guiControlButton->Enable(true);
}

// The next select event turns the fitting buttons on again.
void VirtualParametersDialog::onListItemDeselected(wxListEvent&)
{
    for (PButton* button : {upButton, downButton, renameButton, guiControlButton, removeButton})
        button->Enable(false);
}

void VirtualParametersDialog::onTreeSelectionChanged(wxTreeEvent&)
{
    wxArrayTreeItemIds selected;
    tree->GetSelections(selected);
    // Module items and the root are not in treeParameters, so selecting just one of them turns Add
    // off.
    for (wxTreeItemId item : selected)
        addButton->Enable(treeParameters.count(item) > 0);
}

// Sets which default name later additions get; entries already in the list keep theirs. Answers
// whether the key was one of the two letters.
bool VirtualParametersDialog::switchNaming(int keyCode)
{
    // Clears the bit that separates lower from upper case in ASCII, so 's' (0x73) and 'S' (0x53)
    // both compare as 'S'.
    const int letter = keyCode & ~0x20;
    if (letter == 'P') {
        sourceNames = false;
        hintText->SetLabel(_(kParameterNamesHint));
        return true;
    }
    if (letter == 'S') {
        sourceNames = true;
        hintText->SetLabel(_(kSourceNamesHint));
        return true;
    }
    return false;
}

void VirtualParametersDialog::onTreeKeyDown(wxTreeEvent& event)
{
    const wxKeyEvent& key = event.GetKeyEvent();
    // Shift+Home folds the tree back to the list of modules. Collapsing includes the root, so it
    // is expanded again, and the event is not skipped, which keeps the tree's own Home handling
    // from running as well.
    if (key.GetKeyCode() == WXK_HOME && key.ShiftDown()) {
        const wxTreeItemId root = tree->GetRootItem();
        tree->UnselectAll();
        tree->SelectItem(root);
        tree->CollapseAllChildren(root);
        tree->Expand(root);
        return;
    }
    switchNaming(key.GetKeyCode());
    // Skipped even after a naming key, so the tree still handles its usual keys.
    event.Skip();
}

// The naming keys work here too, so the focus need not be in the tree.
void VirtualParametersDialog::onListKeyDown(wxListEvent& event)
{
    switchNaming(event.GetKeyCode());
    event.Skip();
}

// The one place in the dialog that writes to the group. The commit runs before the modal loop
// ends, while the entries and the column choice still exist.
void VirtualParametersDialog::onOK(wxCommandEvent&)
{
    auto* parentHandle = ModuleWindow::handleOf(GetParent());
    ExportedParametersCommit::commit(*group, entries, columnsChoice->GetSelection() + 1, refreshWindow, parentHandle);
    EndModal(wxID_OK);
}

// Needs no undo step, because the edits so far exist only in entries, which the destructor
// deletes.
void VirtualParametersDialog::onCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

} // namespace tarvik
