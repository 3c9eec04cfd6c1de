/*
 * Fills a tree from the registry's entries, keeps it in step through listener calls, and turns
 * drags and activations into type ids for the canvas. Tree items are found by palette path in
 * paths_ and History entries by display name in history_, so each map must change together with
 * its control. A created module only raises a tally, which an idle pass or sortHistory() later
 * folds into the stored counts and the list. The object is also an event handler pushed onto its
 * own panel, which is how the controls' events reach the event table.
 */
#include "editor/palette/NodletsTree.h"

#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/palette/DropSourceEx.h"
#include "model/registry/Factory.h"
#include "platform/preferences/Settings.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/buttons/TreeSearcher.h"

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace tarvik {

namespace {

const char* const kHistory = "/History";

std::string historyKey(const std::string& typeId)
{
    return std::string(kHistory) + "/" + typeId;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(NodletsTree, Drawer)
    EVT_CLOSE(NodletsTree::onClose)
    EVT_TREE_BEGIN_DRAG(NodletsTree::kTreeId, NodletsTree::onTreeBeginDrag)
    EVT_LIST_BEGIN_DRAG(NodletsTree::kListId, NodletsTree::onListBeginDrag)
    EVT_TREE_ITEM_ACTIVATED(NodletsTree::kTreeId, NodletsTree::onTreeActivated)
    EVT_LIST_ITEM_ACTIVATED(NodletsTree::kListId, NodletsTree::onListActivated)
    EVT_MENU(NodletsTree::kUseNextId, NodletsTree::onUseNext)
    EVT_IDLE(NodletsTree::onIdle)
    EVT_TREE_KEY_DOWN(NodletsTree::kTreeId, NodletsTree::onTreeKeyDown)
wxEND_EVENT_TABLE()
// clang-format on

NodletsTree::NodletsTree(wxWindow* parent, const wxSize& contentSize) : Drawer(parent, contentSize)
{
    panel_ = new wxPanel(parent, wxID_ANY, wxDefaultPosition, contentSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    // Events that bubble up from the tree, the list and the button pass this handler before the
    // panel's own. The destructor has to take it off again, or the panel would keep a pointer to a
    // destroyed object.
    panel_->PushEventHandler(this);
    // The history is sorted on idle (onIdle).
    panel_->SetExtraStyle(panel_->GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    applySkinBackground(panel_);
    const wxFont small = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Smaller();
    // The notebook takes what the drawer leaves below the search bar.
    notebook_ = new wxNotebook(panel_, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    tree_ = new wxTreeCtrl(notebook_, kTreeId, wxDefaultPosition, wxDefaultSize,
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT, wxDefaultValidator, "treeCtrl");
    tree_->SetIndent(10);
    tree_->SetSpacing(10);
    notebook_->SetFont(small);
    tree_->SetFont(small);
    list_ = new wxListCtrl(notebook_, kListId, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL,
                           wxDefaultValidator, "listCtrl");
    list_->SetFont(small);
    searcher_ = new TreeSearcher(panel_, tree_);
    searcher_->addControl(new PButton(searcher_, kUseNextId, _("Use Next")));
    list_->InsertColumn(0, _("Nodlet"), wxLIST_FORMAT_LEFT, 190);
    list_->InsertColumn(1, "#", wxLIST_FORMAT_LEFT, 40);
    notebook_->AddPage(tree_, _("Nodlets"));
    notebook_->AddPage(list_, _("History"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(searcher_, 0, wxEXPAND);
    column->Add(notebook_, 1, wxEXPAND | wxALL, 5);
    panel_->SetSizer(column);
    setContentWindow(panel_);

    // The root carries no StringTreeData, so drag and activation find no leaf there and ignore it
    // even while the tree is empty.
    tree_->AddRoot(_("Available Nodlets"));
    groupFont_ = tree_->GetFont();
    groupFont_.SetFamily(wxFONTFAMILY_SWISS);
    groupFont_.SetStyle(wxFONTSTYLE_ITALIC);
    loadHistory();
    std::vector<FactoryEntry> entries;
    Factory::instance()->getEntries(entries);
    for (const FactoryEntry& entry : entries)
        findOrAddPath(entry.getPalettePath(), entry);
    sortPending();
    Factory::instance()->addListener(this);
    tree_->Expand(tree_->GetRootItem());
}

NodletsTree::~NodletsTree()
{
    // The last tally goes to the stored counts without touching the list. The panel and the tree
    // are still used below, so the drawer must be destroyed while its windows exist.
    applyCreated(false);
    panel_->RemoveEventHandler(this);
    tree_->DeleteAllItems();
    writeConfigIntValue("Palette.shown", shown_ ? 1 : 0);
    Factory::instance()->removeListener(this);
}

void NodletsTree::toggle()
{
    if (!shown_)
        panel_->SetFocus();
    Drawer::toggle();
    shown_ = !shown_;
    // The notebook places its pages only when told its size.
    notebook_->SendSizeEvent();
}

// Builds missing categories from the top down by calling itself with the path cut at its last tab.
// For a new entry at "Audio", "Filters", "Lowpass" it adds "Audio", then "Filters" below it, then
// the leaf. A path already known returns its item unchanged, so a duplicate adds nothing.
wxTreeItemId NodletsTree::findOrAddPath(const std::string& path, const FactoryEntry& entry)
{
    if (auto found = paths_.find(path); found != paths_.end())
        return found->second;
    const size_t tab = path.rfind('\t');
    const bool leaf = path == entry.getPalettePath();
    auto* data = new StringTreeData(leaf ? entry.getTypeId() : path, leaf);
    wxTreeItemId parent = tree_->GetRootItem();
    wxTreeItemId item;
    if (tab == std::string::npos) {
        item = tree_->AppendItem(parent, wxString::FromUTF8(path), -1, -1, data);
    } else {
        const std::string above = path.substr(0, tab);
        auto found = paths_.find(above);
        parent = found != paths_.end() ? found->second : findOrAddPath(above, entry);
        item = tree_->AppendItem(parent, wxString::FromUTF8(path.substr(tab + 1)), -1, -1, data);
        if (entry.getFlag() == FactoryEntry::kGroupFile)
            tree_->SetItemFont(item, groupFont_);
    }
    // Sorting waits until the whole batch is in, so a parent that gains many children is sorted
    // once, by sortPending.
    toSort_.insert(parent);
    paths_[path] = item;
    return item;
}

void NodletsTree::sortPending()
{
    for (const wxTreeItemId& item : toSort_)
        tree_->SortChildren(item);
    toSort_.clear();
}

// Removes an item and then climbs, deleting each category this leaves empty; the root stays.
// Taking the last entry out of "Filters" drops "Filters" too, and then "Audio" above it if nothing
// else is in there.
void NodletsTree::removeNode(wxTreeItemId item)
{
    if (!item.IsOk() || item == tree_->GetRootItem())
        return;
    // The parent and the path are read first, because Delete frees the item together with its
    // data.
    const wxTreeItemId parent = tree_->GetItemParent(item);
    if (auto* data = dynamic_cast<StringTreeData*>(tree_->GetItemData(item)))
        paths_.erase(data->text);
    // A deleted item left in this set would later be handed to SortChildren.
    toSort_.erase(item);
    tree_->Delete(item);
    if (parent.IsOk() && tree_->GetChildrenCount(parent, false) == 0)
        removeNode(parent);
}

void NodletsTree::entriesAdded(const std::vector<FactoryEntry>& entries)
{
    for (const FactoryEntry& entry : entries)
        findOrAddPath(entry.getPalettePath(), entry);
    sortPending();
}

void NodletsTree::entriesRemoved(const std::vector<FactoryEntry>& entries)
{
    for (const FactoryEntry& entry : entries) {
        auto found = paths_.find(entry.getPalettePath());
        if (found == paths_.end())
            continue;
        const wxTreeItemId item = found->second;
        // Erased here by palette path, because removeNode erases by the item's text, which for a
        // leaf is the type id.
        paths_.erase(found);
        removeNode(item);
    }
}

void NodletsTree::setRow(long row, long count)
{
    // The count is stored twice: as text for the column, and as item data, which is what SortItems
    // passes to compareHistoryCounts.
    list_->SetItem(row, 1, wxString::Format("%ld", count));
    list_->SetItemData(row, count);
}

void NodletsTree::loadHistory()
{
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath(kHistory);
    wxString name;
    long cookie = 0;
    for (bool more = config->GetFirstEntry(name, cookie); more; more = config->GetNextEntry(name, cookie)) {
        const FactoryEntry* entry = Factory::instance()->findEntry(std::string(name.utf8_str()));
        // A type the registry does not know gets no row, but its stored count stays in the
        // configuration.
        if (!entry)
            continue;
        const long row = list_->InsertItem(list_->GetItemCount(), wxString::FromUTF8(entry->getDisplayName()));
        history_[entry->getDisplayName()] = *entry;
        setRow(row, config->ReadLong(name, 0));
    }
    // The configuration object is shared, so its path goes back to the root for code that uses
    // relative names.
    config->SetPath("/");
    historyNeedsSorting_ = true;
    sortHistory();
}

void NodletsTree::clearHistory()
{
    // The pending tally goes too, or the next idle pass would bring its types back as rows.
    created_.clear();
    list_->DeleteAllItems();
    history_.clear();
    historyNeedsSorting_ = false;
}

void NodletsTree::nodletCreated(const std::string& typeId)
{
    if (!typeId.empty())
        ++created_[typeId];
}

void NodletsTree::applyCreated(bool rows)
{
    // While the palette goes the settings are not made anew if gone.
    wxConfigBase* config = created_.empty() ? nullptr : wxConfigBase::Get(rows);
    if (!config) {
        created_.clear();
        return;
    }
    for (const auto& [typeId, made] : created_) {
        const wxString key = wxString::FromUTF8(historyKey(typeId));
        // With 7 stored and 3 made since, the setting and the row both become 10; a type without a
        // setting starts from 0.
        const long count = config->ReadLong(key, 0) + made;
        config->Write(key, count);
        historyUnwritten_ = true;
        // The new count is already written here, so a type missing from the registry is still
        // counted and only goes without a row.
        const FactoryEntry* entry = rows ? Factory::instance()->findEntry(typeId) : nullptr;
        if (!entry)
            continue;
        const wxString label = wxString::FromUTF8(entry->getDisplayName());
        long row = list_->FindItem(-1, label);
        if (row == wxNOT_FOUND)
            row = list_->InsertItem(list_->GetItemCount(), label);
        history_[entry->getDisplayName()] = *entry;
        setRow(row, count);
        historyNeedsSorting_ = true;
    }
    created_.clear();
}

int wxCALLBACK NodletsTree::compareHistoryCounts(wxIntPtr first, wxIntPtr second, wxIntPtr)
{
    // A negative result puts the first row higher: for 3 and 9 this returns 1, so 9 comes first.
    // Equal counts give 0.
    return first > second ? -1 : first < second ? 1 : 0;
}

void NodletsTree::sortHistory()
{
    applyCreated(true);
    if (!historyNeedsSorting_)
        return;
    list_->SortItems(&NodletsTree::compareHistoryCounts, 0);
    historyNeedsSorting_ = false;
}

void NodletsTree::OnIdle(double)
{
    sortHistory();
    // One flush covers however many counts were written since the last tick, and no configuration
    // object is created just to be flushed.
    if (historyUnwritten_) {
        historyUnwritten_ = false;
        if (wxConfigBase* config = wxConfigBase::Get(false))
            config->Flush();
    }
}

void NodletsTree::onIdle(wxIdleEvent& event)
{
    sortHistory();
    event.Skip();
}

void NodletsTree::onClose(wxCloseEvent&)
{
}

void NodletsTree::onTreeBeginDrag(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk() || tree_->ItemHasChildren(item))
        return;
    auto* data = dynamic_cast<StringTreeData*>(tree_->GetItemData(item));
    if (!data || !data->leaf)
        return;
    // DoDragDrop returns only when the drag has ended, so the data object and the source can live
    // on the stack.
    wxTextDataObject text(wxString::FromUTF8(data->text));
    DropSourceEx source(text, parentWindow(), std::string(tree_->GetItemText(item).utf8_str()));
    source.DoDragDrop(wxDrag_AllowMove);
}

void NodletsTree::onListBeginDrag(wxListEvent& event)
{
    int flags = 0;
    const long row = list_->HitTest(event.GetPoint(), flags);
    if (row == wxNOT_FOUND)
        return;
    // The row's text is the display name; history_ leads from it to the entry with the type id
    // that the canvas needs.
    auto found = history_.find(std::string(list_->GetItemText(row).utf8_str()));
    if (found == history_.end())
        return;
    wxTextDataObject text(wxString::FromUTF8(found->second.getTypeId()));
    wxDropSource source(text, parentWindow());
    source.DoDragDrop(wxDrag_AllowMove);
}

void NodletsTree::addToCanvas(const std::string& typeId)
{
    if (typeId.empty())
        return;
    // The canvas is looked up by name below the drawer's parent. If none is found, or the window
    // of that name is of another class, the request does nothing.
    auto* canvas = dynamic_cast<Patchbay*>(wxWindow::FindWindowByName("Patchbay", parentWindow()));
    if (canvas)
        canvas->addNodlet(typeId, 20, 20);
}

void NodletsTree::activate(wxTreeItemId item)
{
    if (!item.IsOk() || tree_->ItemHasChildren(item))
        return;
    auto* data = dynamic_cast<StringTreeData*>(tree_->GetItemData(item));
    if (data && data->leaf)
        addToCanvas(data->text);
}

void NodletsTree::onTreeActivated(wxTreeEvent& event)
{
    activate(event.GetItem());
}

void NodletsTree::onListActivated(wxListEvent& event)
{
    if (event.GetIndex() == -1)
        return;
    auto found = history_.find(std::string(list_->GetItemText(event.GetIndex()).utf8_str()));
    if (found != history_.end())
        addToCanvas(found->second.getTypeId());
}

void NodletsTree::onUseNext(wxCommandEvent&)
{
    searcher_->findNext();
    // Acts on whatever the tree has selected after the search step; without a valid selection
    // activate returns at once.
    activate(tree_->GetSelection());
}

void NodletsTree::onTreeKeyDown(wxTreeEvent& event)
{
    // Shift+Home folds the tree down to its top level. The root is expanded again because
    // CollapseAllChildren closes it too, and returning without Skip marks the key as handled.
    if (event.GetKeyCode() == WXK_HOME && event.GetKeyEvent().ShiftDown()) {
        const wxTreeItemId root = tree_->GetRootItem();
        tree_->SelectItem(root);
        tree_->CollapseAllChildren(root);
        tree_->Expand(root);
        return;
    }
    event.Skip();
}

} // namespace tarvik
