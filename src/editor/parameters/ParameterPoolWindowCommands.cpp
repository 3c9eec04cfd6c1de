// The user's side of the link window: linking, unlinking and replacing
// through the pool, the list's keys, sorting and selection, the path labels
// and closing (which only hides).
#include "editor/parameters/ParameterPoolWindow.h"

#include "editor/commands/history/Clipboard.h"
#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "util/Log.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/text/StaticText.h"

#include <wx/intl.h>

namespace tarvik {

namespace {

void tellUser(const char* text)
{
    UserMessenger::message(wxGetTranslation(text).utf8_string(), UserMessenger::Error,
                           UserMessenger::ButtonOK, false);
}

constexpr const char* kSelectSource = "Please select a source parameter";
constexpr const char* kSelectTarget = "Please select a target parameter";

// The selected items of a tree in tree order.
std::vector<wxTreeItemId> selectedItems(const wxTreeCtrl* tree)
{
    wxArrayTreeItemIds ids;
    tree->GetSelections(ids);
    return std::vector<wxTreeItemId>(ids.begin(), ids.end());
}

// The one selected item of a single-selection tree; invalid when none (the
// toolkit keeps answering the last one after everything was unselected).
wxTreeItemId selectedItem(const wxTreeCtrl* tree)
{
    const wxTreeItemId item = tree->GetSelection();
    return item.IsOk() && tree->IsSelected(item) ? item : wxTreeItemId();
}

} // namespace

wxBEGIN_EVENT_TABLE(ParameterPoolWindow, wxFrame)
    EVT_CLOSE(ParameterPoolWindow::onClose)
    EVT_MENU(ParameterPoolWindow::IdLink, ParameterPoolWindow::onLink)
    EVT_MENU(ParameterPoolWindow::IdUnlink, ParameterPoolWindow::onUnlink)
    EVT_MENU(ParameterPoolWindow::IdReplaceSource, ParameterPoolWindow::onReplaceLinkSource)
    EVT_MENU(ParameterPoolWindow::IdReplaceTarget, ParameterPoolWindow::onReplaceLinkTarget)
    EVT_LIST_KEY_DOWN(ParameterPoolWindow::IdLinkList, ParameterPoolWindow::onLinkListKeyDown)
    EVT_LIST_COL_CLICK(ParameterPoolWindow::IdLinkList, ParameterPoolWindow::onLinkListColumnClick)
    EVT_LIST_ITEM_SELECTED(ParameterPoolWindow::IdLinkList, ParameterPoolWindow::onLinkListSelection)
    EVT_LIST_ITEM_DESELECTED(ParameterPoolWindow::IdLinkList, ParameterPoolWindow::onLinkListSelection)
    EVT_TREE_SEL_CHANGED(ParameterPoolWindow::IdSourceTree, ParameterPoolWindow::onSourceSelected)
    EVT_TREE_SEL_CHANGED(ParameterPoolWindow::IdTargetTree, ParameterPoolWindow::onTargetSelected)
    EVT_TREE_KEY_DOWN(ParameterPoolWindow::IdSourceTree, ParameterPoolWindow::onTreeKeyDown)
    EVT_TREE_KEY_DOWN(ParameterPoolWindow::IdTargetTree, ParameterPoolWindow::onTreeKeyDown)
wxEND_EVENT_TABLE()

bool ParameterPoolWindow::linkPair(Parameter* source, Parameter* target)
{
    // The row is added only once the pool has accepted the link, so the list shows no link the
    // pool refused. replaceSelectedLinks uses the result to decide whether the old link may go.
    if (!ParameterPool::instance()->link(source, target, this, false))
        return false;
    addLink(source, target);
    return true;
}

// One source is linked to each selected target in turn. A target that can't be linked is reported
// or passed over and the loop goes on, so the others still get their links; with no target
// selected nothing happens.
void ParameterPoolWindow::onLink(wxCommandEvent&)
{
    const wxTreeItemId source = selectedItem(sourceTree_);
    for (const wxTreeItemId& target : selectedItems(targetTree_)) {
        if (!source.IsOk() || source == sources_.root) {
            tellUser(kSelectSource);
            continue;
        }
        if (target == targets_.root) {
            tellUser(kSelectTarget);
            continue;
        }
        Parameter* from = parameterOf(sourceTree_, source);
        Parameter* to = parameterOf(targetTree_, target);
        if (from && to) {
            linkPair(from, to);
            continue;
        }
        // Not two parameters, so perhaps two modules. The maps run from UID to tree item, so each
        // is searched by item; a UID left empty means the item is no module node.
        std::string sourceUID;
        std::string targetUID;
        for (const auto& [uid, node] : sources_.modules)
            if (node == source)
                sourceUID = uid;
        for (const auto& [uid, node] : targets_.modules)
            if (node == target)
                targetUID = uid;
        if (!sourceUID.empty() && !targetUID.empty() && sourceUID != targetUID) {
            Nodlet* sourceModule = findNodletByUID(sourceUID);
            Nodlet* targetModule = findNodletByUID(targetUID);
            if (!sourceModule || !targetModule)
                continue;
            std::vector<Parameter*> outs;
            std::vector<Parameter*> ins;
            sourceModule->getVisibleParameters(outs);
            targetModule->getVisibleParameters(ins);
            // Parameters are paired by position up to the shorter list: five on the source and
            // three on the target give three links, 0 to 0, 1 to 1 and 2 to 2. A refused pair
            // doesn't stop the rest.
            for (size_t i = 0; i < std::min(outs.size(), ins.size()); ++i)
                linkPair(outs[i], ins[i]);
            continue;
        }
        // A parameter as source puts the fault on the target; every other mix, also a module with
        // itself, asks for the source.
        tellUser(from ? kSelectTarget : kSelectSource);
    }
}

std::vector<std::pair<Parameter*, Parameter*>> ParameterPoolWindow::takeOutSelectedRows(const char* logLine)
{
    std::vector<std::pair<Parameter*, Parameter*>> taken;
    // The search starts from the top each time, because dropping a row moves the ones below it up:
    // after row 2 goes, the old row 3 is row 2 and would be missed by a search from the old place.
    for (long row = linkList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = linkList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        const int64_t id = idOfRow(row);
        if (const LinkRowBook::Row* link = rows_.find(id)) {
            const std::pair<Parameter*, Parameter*> pair{link->source, link->target};
            ParameterPool::instance()->unlink(pair.first, pair.second, this);
            taken.push_back(pair);
        } else {
            Log::error("%s", logLine);
        }
        // Dropped even when the book doesn't know the id; a row left selected would be found again
        // and the loop would not end.
        dropRow(row);
    }
    return taken;
}

void ParameterPoolWindow::onUnlink(wxCommandEvent&)
{
    takeOutSelectedRows("Unlink can't find item data!");
    enableRowButtons(false);
}

// The replacements are made before the old links go, so a link the pool
// refuses leaves the old one in place. Each old link is unlinked only when
// its replacement was accepted.
void ParameterPoolWindow::replaceSelectedLinks(Parameter* source, Parameter* target, const char* logLine)
{
    // Ids are gathered first, since linking adds rows and dropping removes them, which shifts row
    // numbers and the selection under a running search.
    std::vector<int64_t> selected;
    for (long row = linkList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = linkList_->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected.push_back(idOfRow(row));
    for (int64_t id : selected) {
        const LinkRowBook::Row* link = rows_.find(id);
        if (!link) {
            Log::error("%s", logLine);
            if (const long row = rowOfLink(id); row >= 0)
                linkList_->DeleteItem(row);
            continue;
        }
        const std::pair<Parameter*, Parameter*> old{link->source, link->target};
        // A null argument keeps that end of the old link: with source S and no target, A to B
        // becomes S to B.
        const std::pair<Parameter*, Parameter*> made{source ? source : old.first, target ? target : old.second};
        // When the new pair equals the old one there is nothing to replace, and going on would end
        // in unlinking the very link that should stay.
        if (made == old || !linkPair(made.first, made.second))
            continue;
        ParameterPool::instance()->unlink(old.first, old.second, this);
        // The row is looked up again by id, as its number may have changed since the new row was
        // added.
        if (const long row = rowOfLink(id); row >= 0)
            dropRow(row);
    }
    enableRowButtons(false);
}

void ParameterPoolWindow::onReplaceLinkSource(wxCommandEvent&)
{
    const wxTreeItemId item = selectedItem(sourceTree_);
    Parameter* source = item.IsOk() && item != sources_.root ? parameterOf(sourceTree_, item) : nullptr;
    if (!source) {
        tellUser(kSelectSource);
        return;
    }
    replaceSelectedLinks(source, nullptr, "ReplaceLinkSource can't find item data");
}

void ParameterPoolWindow::onReplaceLinkTarget(wxCommandEvent&)
{
    const std::vector<wxTreeItemId> items = selectedItems(targetTree_);
    if (items.empty())
        return;
    // Of several selected targets only the first is used, because each link gets one new target.
    Parameter* target = items.front() != targets_.root ? parameterOf(targetTree_, items.front()) : nullptr;
    if (!target) {
        tellUser(kSelectTarget);
        return;
    }
    replaceSelectedLinks(nullptr, target, "ReplaceLinkTarget can't find item data");
}

void ParameterPoolWindow::onLinkListKeyDown(wxListEvent& event)
{
    const int code = event.GetKeyCode();
    if (code == WXK_BACK || code == WXK_DELETE) {
        takeOutSelectedRows("delete key can't find item data");
        return;
    }
    // Clearing bit 32 makes 'c' (99) equal 'C' (67), so either case copies. Modifier keys aren't
    // looked at.
    if ((code & ~32) == 'C')
        Clipboard::current()->setText(rows_.copyText());
}

void ParameterPoolWindow::onLinkListColumnClick(wxListEvent& event)
{
    sortColumn_ = event.GetColumn();
    const bool ascending = sortAscending(sortColumn_);
    linkList_->SortItems(&ParameterPoolWindow::compareLinkRows, listenerNumber_);
    // Flipped only after the sort, so the next click on the same column finds the opposite
    // direction.
    sortAscending(sortColumn_) = !ascending;
}

// Selects a parameter's item under its owner's node. Only direct children of the node are
// searched; when the owner isn't on this side the tree is left as it was, and when no child
// matches the node stays open with nothing selected.
void ParameterPoolWindow::showInTree(TreeSide& s, Parameter* parameter)
{
    ParameterSource* owner = parameter ? parameter->getOwner() : nullptr;
    auto found = owner ? s.modules.find(owner->getUID()) : s.modules.end();
    if (found == s.modules.end())
        return;
    // In the multi-selection target tree SelectItem adds to the selection, so the old one has to
    // go first.
    s.tree->UnselectAll();
    s.tree->EnsureVisible(found->second);
    s.tree->Expand(found->second);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = s.tree->GetFirstChild(found->second, cookie); child.IsOk();
         child = s.tree->GetNextChild(found->second, cookie)) {
        if (parameterOf(s.tree, child) == parameter) {
            s.tree->EnsureVisible(child);
            s.tree->SelectItem(child);
            return;
        }
    }
}

void ParameterPoolWindow::onLinkListSelection(wxListEvent& event)
{
    if (event.GetEventType() == wxEVT_LIST_ITEM_DESELECTED) {
        enableRowButtons(false);
        return;
    }
    enableRowButtons(true);
    if (linkList_->GetSelectedItemCount() != 1)
        return;
    const long row = linkList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (const LinkRowBook::Row* link = row >= 0 ? rows_.find(idOfRow(row)) : nullptr) {
        Parameter* target = link->target;
        showInTree(sources_, link->source);
        showInTree(targets_, target);
    }
}

wxString ParameterPoolWindow::pathOf(const wxTreeCtrl* tree, const wxTreeItemId& root,
                                     const wxTreeItemId& item) const
{
    wxString path;
    // Built from the item upwards, each name put in front: Gain under Osc gives /Gain, then
    // /Osc/Gain. The root's name is left out, and an invalid item gives an empty path.
    for (wxTreeItemId at = item; at.IsOk() && at != root; at = tree->GetItemParent(at))
        path = "/" + tree->GetItemText(at) + path;
    return path;
}

wxString ParameterPoolWindow::sourcePathText() const
{
    return sourcePathLabel_->GetLabel();
}

wxString ParameterPoolWindow::targetPathText() const
{
    return targetPathLabel_->GetLabel();
}

void ParameterPoolWindow::onSourceSelected(wxTreeEvent&)
{
    wxString text = "Source: ";
    const wxTreeItemId item = selectedItem(sourceTree_);
    if (item.IsOk() && item != sources_.root)
        text += pathOf(sourceTree_, sources_.root, item);
    sourcePathLabel_->SetLabel(text);
}

void ParameterPoolWindow::onTargetSelected(wxTreeEvent&)
{
    wxString text = "Target: ";
    bool first = true;
    for (const wxTreeItemId& item : selectedItems(targetTree_)) {
        if (item == targets_.root)
            continue;
        // A flag rather than the index decides on the comma, since a skipped root would otherwise
        // leave one in front: two targets give Target: /A/x,/B/y.
        if (!first)
            text += ",";
        text += pathOf(targetTree_, targets_.root, item);
        first = false;
    }
    targetPathLabel_->SetLabel(text);
}

void ParameterPoolWindow::onTreeKeyDown(wxTreeEvent& event)
{
    wxTreeCtrl* tree = event.GetId() == IdSourceTree ? sourceTree_ : targetTree_;
    const wxTreeItemId root = tree == sourceTree_ ? sources_.root : targets_.root;
    const wxKeyEvent& key = event.GetKeyEvent();
    // Only Shift+Home is handled; other keys are skipped so that the tree's own navigation still
    // gets them.
    if (key.GetKeyCode() != WXK_HOME || !key.ShiftDown()) {
        event.Skip();
        return;
    }
    tree->UnselectAll();
    tree->SelectItem(root);
    tree->CollapseAll();
    // CollapseAll closes the root too, so it is opened again to show the first level.
    tree->Expand(root);
}

void ParameterPoolWindow::onClose(wxCloseEvent&)
{
    // Full screen is left before hiding, so the window doesn't come back in it. There is no
    // Destroy and no Skip, so the frame, its rows and its labels last until it is shown again.
    if (inFullScreen())
        ShowFullScreen(false);
    Hide();
}

} // namespace tarvik
