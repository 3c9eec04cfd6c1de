// The link window's construction and the side the pool drives: trees and
// rows come and go as the pool reports parameters, modules and links.
#include "editor/parameters/ParameterPoolWindow.h"

#include "model/groups/NodletGroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/names/NameChangeBroadcaster.h"
#include "model/names/NameChangeSupport.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/ParameterSource.h"
#include "model/parameters/QualifiedParameterName.h"
#include "platform/preferences/Settings.h"
#include "widgets/generic/ScrollArea.h"
#include "widgets/GuiFonts.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/windows/FloatingFrames.h"

#include <algorithm>

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace tarvik {

namespace {

// Attached to parameter items only; module nodes and the roots carry none, which is how
// parameterOf tells them apart. The tree control deletes this object along with its item, but the
// parameter is only pointed to.
class ParameterTreeItemData : public wxTreeItemData {
public:
    explicit ParameterTreeItemData(Parameter* p) : parameter(p) {}
    Parameter* parameter;
};

std::string qualifiedName(const Parameter* parameter)
{
    std::string out;
    qualifiedParameterName(parameter, out);
    return out;
}

long frameStyle()
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    long style = wxDEFAULT_FRAME_STYLE | wxFRAME_NO_TASKBAR;
    if (floatOnParent == 1)
        style |= wxFRAME_FLOAT_ON_PARENT;
    return style;
}

// The UIDs of the modules in the source when it is a group; false when it
// is none.
bool childUIDsOf(ParameterSource* source, std::vector<std::string>& out)
{
    // Any gap in this chain (no source, not a nodlet, no installed access, not a group) ends in
    // false with out untouched. Callers that ignore the answer rely on that: their list stays
    // empty and their loop runs zero times.
    NodletGroupAccess* groups = NodletGroupAccess::installed();
    Nodlet* module = source ? source->asNodlet() : nullptr;
    NodletGroup* group = groups && module ? groups->asGroup(module) : nullptr;
    if (!group)
        return false;
    groups->getChildUIDs(group, out);
    return true;
}

// The window behind each listener number, for the list's sort callback.
std::map<int32_t, ParameterPoolWindow*>& windowsByNumber()
{
    // The constructor enters the window and the destructor takes it out, so the sort callback can
    // look up a number instead of carrying a raw window pointer.
    static std::map<int32_t, ParameterPoolWindow*> windows;
    return windows;
}

} // namespace

Parameter* ParameterPoolWindow::parameterOf(const wxTreeCtrl* tree, const wxTreeItemId& item)
{
    if (!tree || !item.IsOk())
        return nullptr;
    auto* data = dynamic_cast<ParameterTreeItemData*>(tree->GetItemData(item));
    return data ? data->parameter : nullptr;
}

ParameterPoolWindow::ParameterPoolWindow(wxWindow* parent, const wxPoint& at, const wxSize& size)
    : wxFrame(parent, wxID_ANY, _("Parameters"), at, size, frameStyle(), "ParameterPoolGUI")
{
    sortAscending_[0] = false;
    sortAscending_[1] = false;
    buildControls();
    listenerNumber_ = ParameterPool::instance()->addListener(this);
    windowsByNumber()[listenerNumber_] = this;

    sources_.tree = sourceTree_;
    targets_.tree = targetTree_;
    sources_.root = sourceTree_->AddRoot(_("Source Parameters"));
    targets_.root = targetTree_->AddRoot(_("Target Parameters"));

    nameChangeSupport_ = std::make_unique<NameChangeSupport>(this);
    NameChangeBroadcaster::instance()->addListener(nameChangeSupport_.get());
    FloatingFrames::add(this);
}

ParameterPoolWindow::~ParameterPoolWindow()
{
    FloatingFrames::remove(this);
    nameChangeSupport_.reset();
    rows_.clear();
    windowsByNumber().erase(listenerNumber_);
    ParameterPool::instance()->removeListener(this);
}

bool ParameterPoolWindow::Show(bool show)
{
    if (show)
        buildTrees();
    return wxFrame::Show(show);
}

void ParameterPoolWindow::buildTrees()
{
    if (treesBuilt_)
        return;
    // Set before the loop, because addParameter returns at once while the flag is false.
    treesBuilt_ = true;
    std::vector<Parameter*> registered;
    ParameterPool::instance()->getRegisteredParameters(registered);
    // Adding one parameter can add many: when its group has no node yet, addSource fills both
    // trees with what the group and its modules show. The registered list may then name those
    // parameters again; while this flag is set, addParameter remembers each parameter and tree
    // pair and turns the repeat away.
    populating_ = true;
    for (Parameter* parameter : registered) {
        addParameter(SourceTree, parameter, 0);
        addParameter(TargetTree, parameter, 0);
    }
    populating_ = false;
    populatedItems_.clear();
    sourceTree_->Expand(sources_.root);
    targetTree_->Expand(targets_.root);
}

void ParameterPoolWindow::buildControls()
{
    // The controls scroll where the display cannot hold them (a small
    // screen, a high display scale); the trees and the list grow with the
    // window.
    auto* panel = new ScrollArea(this, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL);
    applySkinBackground(panel);
    const wxFont small = GuiFonts::smallSystemFont();

    auto* trees = new wxFlexGridSizer(2, 0, 0);
    trees->AddGrowableCol(0);
    trees->AddGrowableCol(1);
    trees->AddGrowableRow(1);
    trees->Add(new StaticText(panel, wxID_ANY, _("Source")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    trees->Add(new StaticText(panel, wxID_ANY, _("Target")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    const long treeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT;
    sourceTree_ = new wxTreeCtrl(panel, IdSourceTree, wxDefaultPosition, wxSize(200, 200), treeStyle,
                                 wxDefaultValidator, "treeCtrl");
    targetTree_ = new wxTreeCtrl(panel, IdTargetTree, wxDefaultPosition, wxSize(200, 200),
                                 treeStyle | wxTR_MULTIPLE, wxDefaultValidator, "treeCtrl");
    for (wxTreeCtrl* tree : {sourceTree_, targetTree_}) {
        tree->SetIndent(10);
        tree->SetSpacing(10);
        tree->SetFont(small);
        trees->Add(tree, 0, wxEXPAND | wxALL, 5);
    }
    // Copied after SetFont, so the group font keeps the small size and changes only family, face
    // and style. insertModuleNode uses it in both trees.
    groupFont_ = sourceTree_->GetFont();
    groupFont_.SetFamily(wxFONTFAMILY_SWISS);
    groupFont_.SetFaceName(GuiFonts::kControlFace);
    groupFont_.SetStyle(wxFONTSTYLE_ITALIC);

    const wxFont pathFont(wxFontInfo(10).FaceName(GuiFonts::kControlFace));
    sourcePathLabel_ = new StaticText(panel, wxID_ANY, wxEmptyString, wxSize(500, 20));
    targetPathLabel_ = new StaticText(panel, wxID_ANY, wxEmptyString, wxSize(500, 20));
    sourcePathLabel_->SetFont(pathFont);
    targetPathLabel_->SetFont(pathFont);

    // Rows keep the order in which the links were made; only a click on a
    // column sorts them.
    linkList_ = new wxListCtrl(panel, IdLinkList, wxDefaultPosition, wxSize(500, 120), wxLC_REPORT,
                               wxDefaultValidator, "listCtrl");
    linkList_->SetFont(small);
    linkList_->InsertColumn(0, "Source", wxLIST_FORMAT_LEFT, 250);
    linkList_->InsertColumn(1, "Target", wxLIST_FORMAT_LEFT, 250);

    linkButton_ = new PButton(panel, IdLink, _("Link"));
    unlinkButton_ = new PButton(panel, IdUnlink, _("Unlink"));
    replaceSourceButton_ = new PButton(panel, IdReplaceSource, _("Replace Link Source"));
    replaceTargetButton_ = new PButton(panel, IdReplaceTarget, _("Replace Link Target"));
    auto* buttons = new wxFlexGridSizer(3, 0, 0);
    for (PButton* button : {unlinkButton_, replaceSourceButton_, replaceTargetButton_})
        buttons->Add(button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

    auto* column = new wxFlexGridSizer(1, 0, 0);
    column->AddGrowableCol(0);
    column->AddGrowableRow(0);
    // Counting from 0, the rows are trees, link button, line, two path labels, link list and
    // buttons, so 0 and 5 are the trees and the list. Adding a control above the list moves this
    // number.
    column->AddGrowableRow(5);
    column->Add(trees, 0, wxEXPAND, 5);
    column->Add(linkButton_, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    column->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"),
                0, wxEXPAND | wxALL, 5);
    column->Add(sourcePathLabel_, 0, wxEXPAND | wxALL, 2);
    column->Add(targetPathLabel_, 0, wxEXPAND | wxALL, 2);
    column->Add(linkList_, 0, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    enableRowButtons(false);

    panel->holdContent(column, 10, 10);
    auto* frameSizer = new wxFlexGridSizer(1, 0, 0);
    frameSizer->AddGrowableCol(0);
    frameSizer->AddGrowableRow(0);
    frameSizer->Add(panel, 1, wxEXPAND);
    SetSizer(frameSizer);
    SetMinClientSize(frameSizer->GetMinSize());
    SetClientSize(wxSize(std::max(GetClientSize().x, frameSizer->GetMinSize().x),
                         std::max(GetClientSize().y, frameSizer->GetMinSize().y)));
}

void ParameterPoolWindow::enableRowButtons(bool enable)
{
    for (PButton* button : {unlinkButton_, replaceSourceButton_, replaceTargetButton_})
        button->Enable(enable);
}

wxTreeItemId ParameterPoolWindow::moduleItem(Tree tree, const std::string& uid) const
{
    const auto& modules = side(tree).modules;
    auto it = modules.find(uid);
    return it == modules.end() ? wxTreeItemId() : it->second;
}

// Trees

void ParameterPoolWindow::insertModuleNode(TreeSide& s, const wxTreeItemId& parent, ParameterSource* owner)
{
    // Before the first module node with a greater label, else at the end.
    const std::string name = owner->getName();
    // With nodes Amp, Filter and Osc, a new Delay gets Filter as before and index 1, and
    // InsertItem at 1 puts it between Amp and Filter. That index counts module nodes alone, so it
    // is used only when the parent has no other children.
    const ModuleNodeOrder::Spot spot = s.order.spotFor(parent.GetID(), name);
    const wxString label = wxString::FromUTF8(name);
    wxTreeItemId node;
    if (!spot.before) {
        node = s.tree->AppendItem(parent, label);
    } else if (s.tree->GetChildrenCount(parent, false) == s.order.count(parent.GetID())) {
        // Only module nodes under the parent: the place is the rank among them.
        node = s.tree->InsertItem(parent, spot.index, label);
    } else {
        // A group's own parameters lie among its module nodes: the new node
        // goes right after the sibling before the greater one.
        const wxTreeItemId previous = s.tree->GetPrevSibling(wxTreeItemId(spot.before));
        // InsertItem with an item id places the new node after that item. When the greater node is
        // the first child there is no previous one, and index 0 puts the new node at the front.
        node = previous.IsOk() ? s.tree->InsertItem(parent, previous, label) : s.tree->InsertItem(parent, 0, label);
    }
    // The id exists only once the tree has made the node. The order gets the same name the spot
    // was searched with; a different one would misplace later nodes.
    s.order.insert(parent.GetID(), name, node.GetID());
    std::vector<std::string> children;
    if (childUIDsOf(owner, children))
        s.tree->SetItemFont(node, groupFont_);
    s.modules[owner->getUID()] = node;
}

// Finds or makes the owner's module node, making the enclosing group's node first where needed,
// then puts the parameter's item under it. Nothing happens for a parameter without an owner or
// before buildTrees has started.
void ParameterPoolWindow::addParameter(Tree tree, Parameter* parameter, int ordered)
{
    ParameterSource* owner = parameter ? parameter->getOwner() : nullptr;
    if (!owner || !treesBuilt_)
        return;
    TreeSide& s = side(tree);
    const std::string uid = owner->getUID();
    auto found = s.modules.find(uid);
    if (found == s.modules.end()) {
        wxTreeItemId parent = s.root;
        Nodlet* module = owner->asNodlet();
        Nodlet* group = module ? NodletGroupAccess::parentOf(module) : nullptr;
        // A module hangs under its group's node only if that group lies in a group itself. For A
        // in G in an outermost group Top, A's parent G has a parent, so A goes under G's node; G's
        // parent Top has none, so G goes under the root.
        if (group && NodletGroupAccess::parentOf(group)) {
            const std::string groupUID = group->getUID();
            if (!s.modules.count(groupUID))
                addSource(group);
            if (auto it = s.modules.find(groupUID); it != s.modules.end())
                parent = it->second;
        }
        // Adding the group has brought this module with it.
        if (s.modules.count(uid))
            return;
        insertModuleNode(s, parent, owner);
        found = s.modules.find(uid);
    }
    const wxTreeItemId node = found->second;
    if (populating_ && !populatedItems_.insert({parameter, tree}).second)
        return;

    const wxString label = wxString::FromUTF8(parameter->getName());
    // Relies on the parameters standing in id order: with ids 3 and 7 present, a new 5 passes 3 at
    // index 0 and goes in at index 1, before 7. Module nodes carry no parameter and are skipped,
    // but the loop step still counts them, since InsertItem counts every child. An equal id means
    // the item is already there. With no greater id the item is appended.
    if (ordered && s.tree->GetChildrenCount(node, false) > 0) {
        size_t index = 0;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = s.tree->GetFirstChild(node, cookie); child.IsOk();
             child = s.tree->GetNextChild(node, cookie), ++index) {
            ++siblingsRead_;
            Parameter* other = parameterOf(s.tree, child);
            if (!other)
                continue;
            if (other->getId() > parameter->getId()) {
                s.tree->InsertItem(node, index, label, -1, -1, new ParameterTreeItemData(parameter));
                return;
            }
            if (other->getId() == parameter->getId())
                return;
        }
    }
    s.tree->AppendItem(node, label, -1, -1, new ParameterTreeItemData(parameter));
}

// Walks a module and, for a group, the modules in it at each depth, and adds what they show to
// both trees. A source makes no node by itself: nodes come from addParameter, so one that shows no
// parameters adds none of its own.
void ParameterPoolWindow::addSource(ParameterSource* source)
{
    std::vector<Parameter*> visible;
    source->getVisibleParameters(visible);
    for (Parameter* parameter : visible) {
        addParameter(SourceTree, parameter, 0);
        addParameter(TargetTree, parameter, 0);
    }
    std::vector<std::string> children;
    childUIDsOf(source, children);
    for (const std::string& uid : children)
        if (Nodlet* child = findNodletByUID(uid))
            addSource(child);
}

void ParameterPoolWindow::removeParameterItem(TreeSide& s, Parameter* parameter)
{
    auto found = s.modules.find(parameter->getOwner()->getUID());
    if (found == s.modules.end())
        return;
    // Items are gathered first and deleted afterwards, because deleting inside the walk would
    // upset the cookie that GetNextChild goes by. Each matching item is taken, should the
    // parameter stand there more than once.
    std::vector<wxTreeItemId> doomed;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = s.tree->GetFirstChild(found->second, cookie); child.IsOk();
         child = s.tree->GetNextChild(found->second, cookie)) {
        ++siblingsRead_;
        if (parameterOf(s.tree, child) == parameter)
            doomed.push_back(child);
    }
    for (const wxTreeItemId& item : doomed)
        s.tree->Delete(item);
}

void ParameterPoolWindow::removeParameter(Parameter* parameter, int alsoFromTrees)
{
    if (!parameter || !parameter->getOwner())
        return;
    if (alsoFromTrees) {
        removeParameterItem(sources_, parameter);
        removeParameterItem(targets_, parameter);
    }
    if (rows_.useCount(parameter) == 0)
        return;
    // The row number moves on only when nothing was dropped: after row 2 goes, the former row 3 is
    // row 2 and still has to be looked at.
    for (long row = 0; row < linkList_->GetItemCount();) {
        const LinkRowBook::Row* link = rows_.find(idOfRow(row));
        if (link && (link->source == parameter || link->target == parameter))
            dropRow(row);
        else
            ++row;
    }
}

// Goes by the owners noted in the book when the rows were made, so the parameters are not touched
// and may be gone. The ids come as a separate vector, which lets dropRow change the book during
// the loop.
void ParameterPoolWindow::removeRowsOwnedBy(ParameterSource* source)
{
    for (int64_t id : rows_.rowsOwnedBy({source}))
        if (const long row = rowOfLink(id); row >= 0)
            dropRow(row);
}

// Takes out a group's modules first, then the source's link rows, and its nodes last. A UID whose
// nodlet is not found comes in as null and returns at once.
void ParameterPoolWindow::removeSource(ParameterSource* source)
{
    if (!source)
        return;
    std::vector<std::string> children;
    childUIDsOf(source, children);
    for (const std::string& uid : children)
        removeSource(findNodletByUID(uid));
    std::vector<Parameter*> visible;
    visible.reserve(32);  // one block for most modules' parameters
    source->getVisibleParameters(visible);
    // The owners (most often the source alone), each once, in UID order.
    std::vector<const ParameterSource*> owners;
    for (Parameter* parameter : visible)
        if (const ParameterSource* owner = parameter->getOwner();
            owner && std::find(owners.begin(), owners.end(), owner) == owners.end())
            owners.push_back(owner);
    std::vector<std::string> uids;
    uids.reserve(owners.size());
    for (const ParameterSource* owner : owners)
        uids.push_back(owner->getUID());
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    // Passing 0 leaves the parameter items alone: they disappear with their module's node below,
    // without a search for each.
    for (Parameter* parameter : visible)
        removeParameter(parameter, 0);
    // Hidden parameters (a learned controller's, say) have rows too: none
    // may outlive its module.
    removeRowsOwnedBy(source);

    for (const std::string& uid : uids) {
        for (TreeSide* s : {&sources_, &targets_}) {
            auto found = s->modules.find(uid);
            if (found == s->modules.end())
                continue;
            // A node whose group's node went first went with it.
            const wxTreeItemId parent = s->tree->GetItemParent(found->second);
            if (parent == s->root || s->order.holds(parent.GetID())) {
                s->tree->Delete(found->second);
                // Deleting a tree item also deletes what lies under it, and order.erase follows
                // suit. The id is only a key here, so it can be used after the item is gone.
                s->order.erase(found->second.GetID());
            }
            s->modules.erase(found);
        }
    }
    // Deleting nodes tells no selection handler, so the path labels are
    // shown again, once for a whole run of removals (a patch closing takes
    // its modules one by one, and collecting the selection reads the tree).
    refreshPathsLater();
}

void ParameterPoolWindow::refreshPathsLater()
{
    if (pathsPending_)
        return;
    pathsPending_ = true;
    // The flag falls before the refresh, so a removal that comes during it can schedule another.
    // CallAfter queues on this window's event handler, which drops pending calls when it is
    // destroyed.
    CallAfter([this] {
        pathsPending_ = false;
        refreshPaths();
    });
}

void ParameterPoolWindow::refreshPaths()
{
    ++pathRefreshes_;
    wxTreeEvent none;
    onSourceSelected(none);
    onTargetSelected(none);
}

bool ParameterPoolWindow::setModuleItemText(Tree tree, const std::string& uid, const std::string& text)
{
    const wxTreeItemId node = moduleItem(tree, uid);
    if (!node.IsOk())
        return false;
    // Only the text changes. The node keeps its place, and the order keeps the label it was
    // inserted with.
    side(tree).tree->SetItemText(node, wxString::FromUTF8(text));
    return true;
}

// Reads the module's children one by one and renames the first item with this parameter. False
// means that the module has no node, as before the trees are built, or that no item matches.
bool ParameterPoolWindow::setParameterItemText(Tree tree, const std::string& ownerUID, Parameter* parameter,
                                               const std::string& text)
{
    const wxTreeItemId node = moduleItem(tree, ownerUID);
    if (!node.IsOk())
        return false;
    wxTreeCtrl* t = side(tree).tree;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = t->GetFirstChild(node, cookie); child.IsOk(); child = t->GetNextChild(node, cookie)) {
        if (parameterOf(t, child) == parameter) {
            t->SetItemText(child, wxString::FromUTF8(text));
            return true;
        }
    }
    return false;
}

void ParameterPoolWindow::locate(const std::string& uid, bool inTarget)
{
    buildTrees();
    TreeSide& s = inTarget ? targets_ : sources_;
    auto found = s.modules.find(uid);
    if (found == s.modules.end())
        return;
    // The target tree can have several nodes selected, so the old selection is cleared to leave
    // this node alone selected.
    s.tree->UnselectAll();
    s.tree->EnsureVisible(found->second);
    s.tree->SelectItem(found->second);
    s.tree->Expand(found->second);
}

// Rows

void ParameterPoolWindow::addLink(Parameter* source, Parameter* target)
{
    std::string sourceText = qualifiedName(source);
    std::string targetText = qualifiedName(target);
    const long row = linkList_->InsertItem(linkList_->GetItemCount(), wxString::FromUTF8(sourceText));
    linkList_->SetItem(row, 1, wxString::FromUTF8(targetText));
    const int64_t id = rows_.add(source, target, std::move(sourceText), std::move(targetText));
    // The book's id travels with the row as its item data. Sorting and deleting change row numbers
    // but not this id, so idOfRow can lead from a row to its book entry.
    linkList_->SetItemPtrData(row, wxUIntPtr(id));
}

void ParameterPoolWindow::removeLink(Parameter* source, Parameter* target)
{
    // Drops the first row with this exact pair and stops, so a second row for the same pair stays.
    // Source and target are not interchangeable.
    for (long row = 0; row < linkList_->GetItemCount(); ++row) {
        const LinkRowBook::Row* link = rows_.find(idOfRow(row));
        if (link && link->source == source && link->target == target) {
            dropRow(row);
            break;
        }
    }
    if (linkList_->GetItemCount() == 0)
        enableRowButtons(false);
}

void ParameterPoolWindow::dropRow(long row)
{
    // Read before the deletion, since afterwards the row number belongs to the next row or to
    // none.
    const int64_t id = idOfRow(row);
    linkList_->DeleteItem(row);
    rows_.erase(id);
}

long ParameterPoolWindow::rowOfLink(int64_t id) const
{
    // The row is searched for by id, because the list may have been sorted since the row was made;
    // -1 means no row has it.
    for (long row = 0; row < linkList_->GetItemCount(); ++row)
        if (idOfRow(row) == id)
            return row;
    return -1;
}

std::size_t ParameterPoolWindow::getLinkRowCount() const
{
    return std::size_t(linkList_->GetItemCount());
}

bool ParameterPoolWindow::getLinkRow(std::size_t row, Parameter*& source, Parameter*& target) const
{
    if (row >= getLinkRowCount())
        return false;
    const LinkRowBook::Row* link = rows_.find(idOfRow(long(row)));
    if (!link)
        return false;
    source = link->source;
    target = link->target;
    return true;
}

void ParameterPoolWindow::setLinkRowTexts(std::size_t row, const std::string& source, const std::string& target)
{
    if (row >= getLinkRowCount())
        return;
    linkList_->SetItem(long(row), 0, wxString::FromUTF8(source));
    linkList_->SetItem(long(row), 1, wxString::FromUTF8(target));
    // The book needs the new texts too, because sorting compares the book's texts and not the
    // list's.
    rows_.setTexts(idOfRow(long(row)), source, target);
}

bool ParameterPoolWindow::isLinkedParameter(Parameter* parameter) const
{
    return rows_.useCount(parameter) > 0;
}

bool ParameterPoolWindow::hasRowsOwnedBy(const ParameterSource* owner) const
{
    return rows_.hasRowsOwnedBy(owner);
}

// wxListCtrl hands the callback the item data of both rows, which are book ids, and the number
// given to the sort. A number without a window answers 0, so the rows count as equal.
int wxCALLBACK ParameterPoolWindow::compareLinkRows(wxIntPtr id1, wxIntPtr id2, wxIntPtr number)
{
    auto found = windowsByNumber().find(int32_t(number));
    if (found == windowsByNumber().end())
        return 0;
    ParameterPoolWindow* window = found->second;
    const bool ascending = window->sortAscending(window->sortColumn_);
    return window->rows_.compare(int64_t(id1), int64_t(id2), window->sortColumn_, ascending);
}

bool& ParameterPoolWindow::sortAscending(int column)
{
    return sortAscending_.try_emplace(column, false).first->second;
}

} // namespace tarvik
