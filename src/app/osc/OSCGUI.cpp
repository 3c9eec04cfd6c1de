#include "app/osc/OSCGUI.h"

#include "app/osc/OSCPortText.h"
#include "app/osc/OSCTreePlacement.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "osc/server/OSCServer.h"
#include "platform/preferences/Settings.h"
#include "util/SettingNames.h"
#include "widgets/generic/ScrollArea.h"
#include "widgets/GuiFonts.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"

#include <wx/clipbrd.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tarvik {

namespace {

bool settingOn(const std::string& key)
{
    int32_t value = 0;
    readConfigIntValue(key, value);
    return value == 1;
}

int32_t currentServerPort()
{
    int32_t port = OSCServer::kDefaultPort;
    readConfigIntValue(setting::OSC_serverPort, port);
    return port;
}

} // namespace

OSCGUI::OSCGUI(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : OSCToolFrame(parent, _("OSC Server"), position, size, true, "OSCGUI")
{
    buildControls();
    finishLayout();
    fillTree();
    OSCServer* server = OSCServer::instance();
    server->addWindow(this);
    // A server switched on at start-up whose port was taken does not listen.
    if (server->isStarted() && !server->isListening())
        showServerState(server->getPort(), server->getBindError());

    Bind(wxEVT_CHECKBOX, &OSCGUI::onEnable, this, EnableId);
    Bind(wxEVT_CHECKBOX, &OSCGUI::onNormalize, this, NormalizeId);
    Bind(wxEVT_TEXT_ENTER, &OSCGUI::onApplyPort, this, PortId);
    Bind(wxEVT_MENU, &OSCGUI::onApplyPort, this, ApplyPortId);
    Bind(wxEVT_TREE_SEL_CHANGED, &OSCGUI::onSelectionChanged, this, TreeId);
    Bind(wxEVT_MENU, &OSCGUI::onCopyToClipboard, this, CopyId);
    Bind(wxEVT_TREE_DELETE_ITEM, &OSCGUI::onItemDeleted, this, TreeId);
}

OSCGUI::~OSCGUI()
{
    if (OSCServer* server = OSCServer::existing())
        server->removeWindow(this);
    // The items go with the control; nothing is redrawn or mapped any more.
    Unbind(wxEVT_TREE_DELETE_ITEM, &OSCGUI::onItemDeleted, this, TreeId);
    tree_->Freeze();
}

void OSCGUI::buildControls()
{
    // The controls scroll where the display cannot hold them (a small
    // screen, a high display scale).
    auto* panel = new ScrollArea(this, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL);
    applySkinBackground(panel);
    auto* grid = new wxFlexGridSizer(0, 1, 5, 5);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);

    auto* treeBox = new wxStaticBoxSizer(wxVERTICAL, panel, _("Address Space"));
    tree_ = new wxTreeCtrl(treeBox->GetStaticBox(), TreeId, wxDefaultPosition, wxSize(300, 300),
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
    tree_->SetIndent(10);
    tree_->SetSpacing(10);
    tree_->SetFont(GuiFonts::smallSystemFont());
    rootItem_ = tree_->AddRoot(_("Address Space"));
    treeBox->Add(tree_, 1, wxEXPAND | wxALL, 5);
    grid->Add(treeBox, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    auto* serverBox = new wxStaticBoxSizer(wxVERTICAL, panel, _("OSC Server"));
    wxWindow* serverParent = serverBox->GetStaticBox();
    enableBox_ = new CheckBox(serverParent, EnableId, _("Enable"));
    enableBox_->SetValue(settingOn(setting::OSC_server));
    normalizeBox_ = new CheckBox(serverParent, NormalizeId, _("Incoming values are normalized"));
    normalizeBox_->SetValue(settingOn(setting::OSC_normalizeParameterValuesIn));
    portBox_ = new TextBox(serverParent, PortId, wxString::Format("%d", currentServerPort()), wxSize(60, -1),
                           wxTE_PROCESS_ENTER);
    auto* serverRow = new wxFlexGridSizer(1, 0, 5, 5);
    serverRow->Add(enableBox_, 0, wxALIGN_CENTER_VERTICAL);
    serverRow->Add(normalizeBox_, 0, wxALIGN_CENTER_VERTICAL);
    serverRow->Add(30, 1);
    serverRow->Add(new StaticText(serverParent, wxID_ANY, _("Port")), 0, wxALIGN_CENTER_VERTICAL);
    serverRow->Add(portBox_, 0, wxALIGN_CENTER_VERTICAL);
    serverRow->Add(new PButton(serverParent, ApplyPortId, _("Apply")), 0, wxALIGN_CENTER_VERTICAL);
    serverBox->Add(serverRow, 0, wxALL, 5);
    statusLabel_ = new StaticText(serverParent, StatusId, wxEmptyString, wxSize(350, 30));
    statusLabel_->SetFont(wxFontInfo(10).FaceName(GuiFonts::kControlFace));
    serverBox->Add(statusLabel_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    grid->Add(serverBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    auto* infoBox = new wxStaticBoxSizer(wxVERTICAL, panel, _("OSC Information"));
    wxWindow* infoParent = infoBox->GetStaticBox();
    const wxFont infoFont(wxFontInfo(10).FaceName(GuiFonts::kControlFace));
    addressLabel_ = new StaticText(infoParent, AddressId, wxEmptyString, wxSize(350, 30));
    addressLabel_->SetFont(infoFont);
    helpLabel_ = new StaticText(infoParent, HelpId, wxEmptyString, wxSize(350, 90));
    helpLabel_->SetFont(infoFont);
    auto* infoRow = new wxFlexGridSizer(1, 0, 5, 5);
    infoRow->AddGrowableCol(1);
    infoRow->Add(new StaticText(infoParent, wxID_ANY, _("Address")), 0, wxALIGN_CENTER_VERTICAL);
    infoRow->Add(addressLabel_, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    infoRow->Add(new PButton(infoParent, CopyId, _("Copy to Clipboard")), 0, wxALIGN_CENTER_VERTICAL);
    infoBox->Add(infoRow, 0, wxEXPAND | wxALL, 5);
    infoBox->Add(helpLabel_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    grid->Add(infoBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    panel->holdContent(grid, 10, 10);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, 1, wxEXPAND);
    SetSizer(frameSizer);
}

std::string OSCGUI::narrowLabel(const wxTreeItemId& item) const
{
    const wxCharBuffer narrow = tree_->GetItemText(item).mb_str(wxConvLibc);
    return narrow.data() ? std::string(narrow.data()) : std::string();
}

wxTreeItemId OSCGUI::containerItem(const std::string& uid) const
{
    auto it = containerItems_.find(uid);
    return it == containerItems_.end() ? wxTreeItemId() : it->second;
}

wxTreeItemId OSCGUI::methodItem(const std::string& uid, const std::string& name) const
{
    auto container = methodItems_.find(uid);
    if (container == methodItems_.end())
        return wxTreeItemId();
    auto it = container->second.find(name);
    return it == container->second.end() ? wxTreeItemId() : it->second;
}

size_t OSCGUI::mappedItemCount() const
{
    size_t count = itemUIDs_.size() + containerItems_.size() + containerEntries_.size();
    for (const auto& [uid, methods] : methodItems_)
        count += methods.size();
    return count;
}

void OSCGUI::fillTree()
{
    OSCServer* server = OSCServer::instance();
    std::vector<std::string> methods;
    server->getMethodNames("/", methods);
    for (const std::string& name : methods)
        methodItems_["/"][name] = tree_->AppendItem(rootItem_, wxString::FromUTF8(name));
    const std::string rootUID(1, '/');
    itemUIDs_.insert_or_assign(rootItem_.GetID(), rootUID);
    containerItems_.insert_or_assign(rootUID, rootItem_);
    std::vector<std::pair<std::string, std::string>> children;
    server->getChildContainers("/", children);
    // One entry per container UID, in UID order.
    const std::map<std::string, std::string> byUID(children.begin(), children.end());
    for (const auto& [uid, name] : byUID)
        addContainer("/", uid, name);
    tree_->Expand(rootItem_);
}

void OSCGUI::emptyTree()
{
    removingUID_.clear();
    tree_->DeleteChildren(rootItem_);
    itemUIDs_.clear();
    containerItems_.clear();
    siblingIndexes_.clear();
    containerEntries_.clear();
    methodItems_.clear();
    addressLabel_->SetLabel(wxEmptyString);
    helpLabel_->SetLabel(wxEmptyString);
}

void OSCGUI::addContainer(const std::string& parentUID, const std::string& uid, const std::string& name)
{
    auto parent = containerItems_.find(parentUID);
    // A container already shown is not shown twice.
    if (parent == containerItems_.end() || (!uid.empty() && containerItems_.count(uid)))
        return;
    const wxTreeItemId parentItem = parent->second;
    addContainerItem(parentItem, uid, name);
    refreshIndexed(parentItem);
}

wxTreeItemId OSCGUI::addContainerItem(const wxTreeItemId& parentItem, const std::string& uid, const std::string& name)
{
    bool inOrder = false;
    const wxTreeItemId item = placeContainer(parentItem, name, inOrder);
    containerItems_[uid] = item;
    itemUIDs_[item.GetID()] = uid;
    siblingIndexes_[item.GetID()];
    containerEntries_[item.GetID()] =
        ContainerEntry{parentItem.GetID(), name, false, inOrder, siblingIndexes_[parentItem.GetID()].changes};

    OSCServer* server = OSCServer::instance();
    std::vector<std::string> methods;
    server->getMethodNames(uid, methods);
    for (const std::string& method : methods)
        methodItems_[uid][method] = tree_->AppendItem(item, wxString::FromUTF8(method));
    std::vector<std::pair<std::string, std::string>> subContainers;
    server->getChildContainers(uid, subContainers);
    const std::map<std::string, std::string> byUID(subContainers.begin(), subContainers.end());
    for (const auto& [childUID, childName] : byUID)
        if (childUID.empty() || !containerItems_.count(childUID))
            addContainerItem(item, childUID, childName);

    // The item stands where its name sorts, so filing it keeps the order.
    if (tree_->ItemHasChildren(item)) {
        ContainerEntry& entry = containerEntries_[item.GetID()];
        entry.label = narrowLabel(item);
        entry.indexed = true;
        SiblingIndex& index = siblingIndexes_[parentItem.GetID()];
        index.byLabel.emplace(entry.label, item);
        ++index.changes;
        if (entry.label != name || !inOrder)
            index.ordered = false;
    }
    return item;
}

wxTreeItemId OSCGUI::placeContainer(const wxTreeItemId& parentItem, const std::string& name, bool& inOrder)
{
    SiblingIndex& index = siblingIndexes_[parentItem.GetID()];
    ++index.changes;
    const wxString label = wxString::FromUTF8(name);
    if (!index.ordered) {
        std::vector<OSCTreePlacement::Child> children;
        reindexSiblings(parentItem, index, children);
        inOrder = index.ordered;
        const size_t at = OSCTreePlacement::insertIndex(children, name);
        return at >= children.size() ? tree_->AppendItem(parentItem, label) : tree_->InsertItem(parentItem, at, label);
    }
    inOrder = true;
    // In order, the first greater label in the tree is the least greater one.
    auto next = index.byLabel.upper_bound(name);
    if (next == index.byLabel.end())
        return tree_->AppendItem(parentItem, label);
    const wxTreeItemId previous = tree_->GetPrevSibling(next->second);
    return previous.IsOk() ? tree_->InsertItem(parentItem, previous, label) : tree_->InsertItem(parentItem, 0, label);
}

void OSCGUI::reindexSiblings(const wxTreeItemId& parentItem, SiblingIndex& index,
                             std::vector<OSCTreePlacement::Child>& children)
{
    index.byLabel.clear();
    index.ordered = true;
    const std::string* last = nullptr;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree_->GetFirstChild(parentItem, cookie); child.IsOk();
         child = tree_->GetNextChild(parentItem, cookie)) {
        ++itemsLookedAt_;
        const bool hasChildren = tree_->ItemHasChildren(child);
        auto entry = containerEntries_.find(child.GetID());
        if (!hasChildren) {
            if (entry != containerEntries_.end()) {
                entry->second.indexed = false;
                entry->second.placedInOrder = false;
            }
            children.push_back({std::string(), false});
            continue;
        }
        children.push_back({narrowLabel(child), true});
        const std::string& label = index.byLabel.emplace(children.back().label, child)->first;
        if (last && label < *last)
            index.ordered = false;
        last = &label;
        if (entry != containerEntries_.end()) {
            entry->second.label = label;
            entry->second.indexed = true;
        }
    }
}

void OSCGUI::unindex(ContainerEntry& entry, const wxTreeItemId& item)
{
    if (!entry.indexed)
        return;
    entry.indexed = false;
    auto index = siblingIndexes_.find(entry.parent);
    if (index == siblingIndexes_.end())
        return;
    ++index->second.changes;
    auto [first, last] = index->second.byLabel.equal_range(entry.label);
    for (auto it = first; it != last; ++it)
        if (it->second == item) {
            index->second.byLabel.erase(it);
            return;
        }
}

void OSCGUI::refreshIndexed(const wxTreeItemId& item)
{
    auto found = containerEntries_.find(item.GetID());
    if (found == containerEntries_.end())
        return;
    ContainerEntry& entry = found->second;
    const bool hasChildren = tree_->ItemHasChildren(item);
    if (hasChildren == entry.indexed)
        return;
    if (!hasChildren) {
        unindex(entry, item);
        return;
    }
    // Its first child came where it stood: still where its name sorts when
    // nothing changed among its siblings since it was placed.
    SiblingIndex& index = siblingIndexes_[entry.parent];
    const std::string label = narrowLabel(item);
    if (!entry.placedInOrder || entry.placedAt != index.changes || label != entry.label)
        index.ordered = false;
    entry.label = label;
    entry.indexed = true;
    index.byLabel.emplace(entry.label, item);
    ++index.changes;
}

void OSCGUI::addMethod(const std::string& containerUID, const std::string& name)
{
    auto container = containerItems_.find(containerUID);
    if (container == containerItems_.end())
        return;
    methodItems_[containerUID][name] = tree_->AppendItem(container->second, wxString::FromUTF8(name));
    refreshIndexed(container->second);
}

void OSCGUI::forgetContainerItem(const wxTreeItemId& item)
{
    auto found = containerEntries_.find(item.GetID());
    if (found != containerEntries_.end()) {
        unindex(found->second, item);
        containerEntries_.erase(found);
    }
    siblingIndexes_.erase(item.GetID());
    auto entry = itemUIDs_.find(item.GetID());
    if (entry == itemUIDs_.end())
        return;
    containerItems_.erase(entry->second);
    methodItems_.erase(entry->second);
    itemUIDs_.erase(entry);
}

void OSCGUI::removeContainer(const std::string& uid)
{
    if (Nodlet* module = findNodletByUID(uid)) {
        if (auto* group = dynamic_cast<NodletGroup*>(module)) {
            std::vector<std::string> childUIDs;
            group->getChildUIDs(childUIDs);
            for (const std::string& child : childUIDs)
                removeContainer(child);
        }
    }
    auto it = containerItems_.find(uid);
    if (it == containerItems_.end())
        return;
    const wxTreeItemId item = it->second;
    const wxTreeItemId parentItem = tree_->GetItemParent(item);
    removingUID_ = uid;
    tree_->Delete(item);
    forgetContainerItem(item);
    removingUID_.clear();
    if (parentItem.IsOk())
        refreshIndexed(parentItem);
}

void OSCGUI::onItemDeleted(wxTreeEvent& event)
{
    if (removingUID_.empty())
        return;
    auto entry = itemUIDs_.find(event.GetItem().GetID());
    if (entry == itemUIDs_.end() || entry->second == removingUID_)
        return;
    // A container below the one going that its group did not list.
    forgetContainerItem(event.GetItem());
}

void OSCGUI::removeMethod(const std::string& uid, const std::string& name)
{
    auto container = methodItems_.find(uid);
    if (container == methodItems_.end())
        return;
    auto it = container->second.find(name);
    if (it == container->second.end())
        return;
    const wxTreeItemId item = it->second;
    container->second.erase(it);
    tree_->Delete(item);
    auto owner = containerItems_.find(uid);
    if (owner != containerItems_.end())
        refreshIndexed(owner->second);
}

void OSCGUI::renameContainer(const std::string& uid, const std::string& name)
{
    auto it = containerItems_.find(uid);
    if (it == containerItems_.end())
        return;
    tree_->SetItemText(it->second, wxString::FromUTF8(name));
    // It keeps its place, so its siblings may no longer run in name order.
    auto entry = containerEntries_.find(it->second.GetID());
    if (entry != containerEntries_.end() && entry->second.indexed)
        siblingIndexes_[entry->second.parent].ordered = false;
}

void OSCGUI::renameMethod(const std::string& uid, const std::string& formerName, const std::string& name)
{
    auto container = methodItems_.find(uid);
    if (container == methodItems_.end())
        return;
    auto it = container->second.find(formerName);
    if (it == container->second.end())
        return;
    const wxTreeItemId item = it->second;
    tree_->SetItemText(item, wxString::FromUTF8(name));
    container->second.erase(it);
    container->second[name] = item;
}

void OSCGUI::onSelectionChanged(wxTreeEvent&)
{
    wxTreeItemId item = tree_->GetSelection();
    if (!item.IsOk())
        return;
    std::string method;
    if (!tree_->ItemHasChildren(item)) {
        method = narrowLabel(item);
        item = tree_->GetItemParent(item);
    }
    if (!item.IsOk())
        return;
    auto entry = itemUIDs_.find(item.GetID());
    if (entry == itemUIDs_.end())
        return;
    OSCServer* server = OSCServer::instance();
    std::string help;
    server->getMethodHelp(entry->second, method, help);
    addressLabel_->SetLabel(wxString::FromUTF8(server->getPath(entry->second, method)));
    // Help texts run longer than a line: they wrap at the label's width.
    const int width = std::max(helpLabel_->GetSize().x, 350);
    helpLabel_->SetLabel(wxString::FromUTF8(help));
    helpLabel_->Wrap(width);
    Layout();
}

void OSCGUI::onCopyToClipboard(wxCommandEvent&)
{
    if (!wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxTextDataObject(addressLabel_->GetLabel()));
    wxTheClipboard->Close();
}

void OSCGUI::onEnable(wxCommandEvent&)
{
    const bool on = enableBox_->GetValue();
    OSCServer* server = OSCServer::instance();
    if (on && !server->isListening()) {
        int error = 0;
        if (!server->isStarted()) {
            // Starting already registers the modules; the tree is filled once
            // the address space is complete, so nothing shows twice.
            emptyTree();
            error = server->start();
            if (error == 0) {
                fillTree();
                server->rebuildModules();
            }
        } else {
            error = server->restart();
        }
        if (error != 0) {
            // Nothing listens: the server goes off again and the box says so.
            emptyTree();
            server->stop();
        }
        writeConfigIntValue(setting::OSC_server, error == 0 ? 1 : 0);
        showServerState(server->getPort(), error);
        return;
    }
    writeConfigIntValue(setting::OSC_server, on ? 1 : 0);
    if (!on && server->isStarted()) {
        emptyTree();
        server->stop();
        showServerState(0, 0);
    }
}

void OSCGUI::onNormalize(wxCommandEvent&)
{
    const bool on = normalizeBox_->GetValue();
    writeConfigIntValue(setting::OSC_normalizeParameterValuesIn, on ? 1 : 0);
    OSCServer::instance()->setNormalizeParameterValues(on);
}

void OSCGUI::onApplyPort(wxCommandEvent&)
{
    const int32_t current = currentServerPort();
    const std::optional<int32_t> port = OSCPortText::parse(std::string(portBox_->GetValue().utf8_str()));
    if (!port)
        return;
    if (!OSCPortText::isServerPort(*port)) {
        showServerState(*port, EINVAL);
        return;
    }
    if (*port == current)
        return;
    writeConfigIntValue(setting::OSC_serverPort, *port);
    OSCServer* server = OSCServer::instance();
    if (!server->isStarted())
        return;
    // The running socket stays until the new port is bound.
    const int error = server->restart();
    if (error != 0)
        writeConfigIntValue(setting::OSC_serverPort, current);
    showServerState(*port, error);
}

void OSCGUI::showServerState(int32_t port, int error)
{
    OSCServer* server = OSCServer::instance();
    enableBox_->SetValue(server->isListening());
    wxString text;
    if (error == EADDRINUSE)
        text = wxString::Format(_("Port %d is in use by another program."), port);
    else if (error == EINVAL && !OSCPortText::isServerPort(port))
        text = wxString::Format(_("Port %d is out of range (0 to 65535)."), port);
    else if (error != 0)
        text = wxString::Format(_("Port %d cannot be opened: %s."), port, wxString::FromUTF8(std::strerror(error)));
    if (server->isListening()) {
        const wxString listening = wxString::Format(_("Listening on port %d."), server->getBoundPort());
        text = text.empty() ? listening : text + "\n" + listening;
    }
    statusLabel_->SetLabel(text);
}

} // namespace tarvik
