#include "app/osc/OSCClientGUI.h"

#include "app/osc/OSCPortText.h"
#include "model/context/UserMessenger.h"
#include "model/module/PatchModified.h"
#include "osc/client/OSCClient.h"
#include "platform/preferences/Settings.h"
#include "util/SettingNames.h"
#include "widgets/GuiFonts.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace tarvik {

namespace {

wxString listText(const std::string& text)
{
    return wxString::FromUTF8(text);
}

std::string fieldText(const wxString& text)
{
    return std::string(text.utf8_str());
}

// A destination's name, address and port are saved with the routes to it:
// editing or removing it changes every patch with a module routed there.
void markPatchesRoutedTo(int32_t server)
{
    std::vector<std::string> routed;
    OSCClient::instance()->getRoutedModules(routed, server);
    for (const std::string& uid : routed)
        markPatchModified(findNodletByUID(uid));
}

bool settingIsOne(const std::string& key)
{
    int32_t value = 0;
    readConfigIntValue(key, value);
    return value == 1;
}

} // namespace

OSCClientGUI::OSCClientGUI(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : OSCToolFrame(parent, _("OSC Client Config"), position, size, false, "OSCClientGUI")
{
    buildControls();
    nameBox_->Disable();
    addressBox_->Disable();
    portBox_->Disable();
    applyButton_->Disable();
    deleteButton_->Disable();
    finishLayout();

    OSCClient* client = OSCClient::instance();
    std::vector<int32_t> ids;
    client->getServers(ids);
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids) {
        std::string name, address;
        int32_t port = 0;
        if (client->getServer(id, name, address, port))
            serverRows_[id] = appendRow(name, id);
    }
    client->addWindow(this);

    Bind(wxEVT_MENU, &OSCClientGUI::onAdd, this, AddId);
    Bind(wxEVT_MENU, &OSCClientGUI::onDelete, this, DeleteId);
    Bind(wxEVT_MENU, &OSCClientGUI::onApply, this, ApplyId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &OSCClientGUI::onServerSelected, this, ServerListId);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &OSCClientGUI::onServerDeselected, this, ServerListId);
    Bind(wxEVT_CHECKBOX, &OSCClientGUI::onEnableClient, this, EnableClientId);
    Bind(wxEVT_CHECKBOX, &OSCClientGUI::onNormalize, this, NormalizeId);
    Bind(wxEVT_CHECKBOX, &OSCClientGUI::onUpdateOnLoad, this, UpdateOnLoadId);
}

OSCClientGUI::~OSCClientGUI()
{
    if (OSCClient* client = OSCClient::existing())
        client->removeWindow(this);
}

void OSCClientGUI::buildControls()
{
    auto* panel = new wxPanel(this, wxID_ANY);
    auto* outer = new wxBoxSizer(wxVERTICAL);

    serverList_ = new wxListCtrl(panel, ServerListId, wxDefaultPosition, wxSize(205, 120),
                                 wxLC_REPORT | wxLC_SINGLE_SEL);
    serverList_->SetFont(GuiFonts::smallSystemFont());
    serverList_->InsertColumn(0, _("Servers"), wxLIST_FORMAT_LEFT, 180);

    addButton_ = new PButton(panel, AddId, _("Add"));
    deleteButton_ = new PButton(panel, DeleteId, _("Delete"));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(addButton_, 0, wxBOTTOM, 5);
    buttons->Add(deleteButton_, 0, 0, 0);

    nameBox_ = new TextBox(panel, wxID_ANY, wxEmptyString, wxSize(130, -1), wxTE_DONTWRAP);
    addressBox_ = new TextBox(panel, wxID_ANY, wxEmptyString, wxSize(130, -1));
    portBox_ = new TextBox(panel, wxID_ANY, wxEmptyString, wxSize(130, -1));
    auto* grid = new wxFlexGridSizer(0, 2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new StaticText(panel, wxID_ANY, _("Name")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(nameBox_, 1, wxEXPAND);
    grid->Add(new StaticText(panel, wxID_ANY, _("IP Address")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(addressBox_, 1, wxEXPAND);
    grid->Add(new StaticText(panel, wxID_ANY, _("Port")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(portBox_, 1, wxEXPAND);
    applyButton_ = new PButton(panel, ApplyId, _("Apply"));
    auto* fields = new wxBoxSizer(wxVERTICAL);
    fields->Add(grid, 0, wxEXPAND);
    fields->Add(applyButton_, 0, wxALIGN_RIGHT | wxTOP, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(serverList_, 1, wxEXPAND | wxALL, 5);
    row->Add(buttons, 0, wxTOP | wxBOTTOM, 5);
    row->Add(fields, 0, wxALL, 5);
    outer->Add(row, 1, wxEXPAND);

    enableBox_ = new CheckBox(panel, EnableClientId, _("Enable OSC Client"));
    normalizeBox_ = new CheckBox(panel, NormalizeId, _("Normalize nodlet parameter values"));
    updateOnLoadBox_ = new CheckBox(panel, UpdateOnLoadId, _("Send updated OSC values on file load"));
    enableBox_->SetValue(settingIsOne(setting::OSC_client));
    normalizeBox_->SetValue(settingIsOne(setting::OSC_normalizeParameterValuesOut));
    updateOnLoadBox_->SetValue(settingIsOne(setting::OSC_updateOnLoad));
    for (CheckBox* box : {enableBox_, normalizeBox_, updateOnLoadBox_})
        outer->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);

    panel->SetSizer(outer);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, 1, wxEXPAND);
    SetSizer(frameSizer);
}

long OSCClientGUI::appendRow(const std::string& name, long data)
{
    const long row = serverList_->InsertItem(serverList_->GetItemCount(), listText(name));
    serverList_->SetItemData(row, data);
    return row;
}

void OSCClientGUI::forgetRow(long row)
{
    for (auto it = serverRows_.begin(); it != serverRows_.end();) {
        if (it->second == row) {
            it = serverRows_.erase(it);
            continue;
        }
        // Rows below the deleted one move up.
        if (it->second > row)
            --it->second;
        ++it;
    }
}

void OSCClientGUI::onServerAdded(const std::string& name, int32_t id)
{
    serverRows_[id] = appendRow(name, id);
}

void OSCClientGUI::onServerChanged(const std::string& name, int32_t id)
{
    auto it = serverRows_.find(id);
    if (it != serverRows_.end())
        serverList_->SetItemText(it->second, listText(name));
}

void OSCClientGUI::onServerRemoved(int32_t id)
{
    auto it = serverRows_.find(id);
    if (it == serverRows_.end())
        return;
    const long row = it->second;
    if (row == selectedRow_)
        clearFields();
    else if (selectedRow_ > row)
        --selectedRow_;
    serverList_->DeleteItem(row);
    forgetRow(row);
}

void OSCClientGUI::onAdd(wxCommandEvent&)
{
    const long row = appendRow(std::string(_("New OSC Server").utf8_str()), -1);
    serverList_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Whether the list reports the selection made from code differs between
    // toolkits: the boxes show the defaults either way.
    showRow(row);
}

void OSCClientGUI::showRow(long row)
{
    selectedRow_ = row;
    const long data = static_cast<long>(serverList_->GetItemData(row));
    if (data == -1) {
        nameBox_->ChangeValue(_("New OSC Server"));
        addressBox_->ChangeValue("127.0.0.1");
        portBox_->ChangeValue("5000");
    } else {
        std::string name, address;
        int32_t port = 0;
        if (OSCClient::instance()->getServer(static_cast<int32_t>(data), name, address, port)) {
            char portText[16];
            std::snprintf(portText, sizeof portText, "%u", static_cast<unsigned>(port));
            nameBox_->ChangeValue(listText(name));
            addressBox_->ChangeValue(listText(address));
            portBox_->ChangeValue(portText);
        }
    }
    nameBox_->Enable();
    addressBox_->Enable();
    portBox_->Enable();
    applyButton_->Enable();
    deleteButton_->Enable();
}

void OSCClientGUI::onServerSelected(wxListEvent& event)
{
    showRow(event.GetIndex());
}

void OSCClientGUI::clearFields()
{
    for (TextBox* box : {nameBox_, addressBox_, portBox_}) {
        box->ChangeValue(wxEmptyString);
        box->Disable();
    }
    selectedRow_ = -1;
    applyButton_->Disable();
    deleteButton_->Disable();
}

void OSCClientGUI::onServerDeselected(wxListEvent&)
{
    clearFields();
}

void OSCClientGUI::refuse(const std::string& name, const char* text)
{
    UserMessenger::message(name + "\n" + std::string(wxGetTranslation(text).utf8_str()), UserMessenger::Error);
}

void OSCClientGUI::onApply(wxCommandEvent&)
{
    if (selectedRow_ < 0 || selectedRow_ >= serverList_->GetItemCount())
        return;
    const long data = static_cast<long>(serverList_->GetItemData(selectedRow_));
    const std::string name = fieldText(nameBox_->GetValue());
    const std::string address = fieldText(addressBox_->GetValue());
    const std::optional<int32_t> port = OSCPortText::parseClientPort(fieldText(portBox_->GetValue()));
    if (!port) {
        refuse(name, "Port is not a number");
        return;
    }
    OSCClient* client = OSCClient::instance();
    if (data == -1) {
        int32_t id = 0;
        if (!client->addServer(name, address, *port, id, this)) {
            refuse(name, "Invalid fields, cannot add OSC Server");
            return;
        }
        serverList_->SetItemData(selectedRow_, id);
        serverRows_[id] = selectedRow_;
    } else {
        const int32_t id = static_cast<int32_t>(data);
        std::string oldName;
        std::string oldAddress;
        int32_t oldPort = 0;
        const bool same = client->getServer(id, oldName, oldAddress, oldPort) && oldName == name &&
                          oldAddress == address && oldPort == *port;
        if (!client->editServer(id, name, address, *port, this)) {
            refuse(name, "Invalid fields, cannot edit OSC Server");
            return;
        }
        if (!same)
            markPatchesRoutedTo(id);
    }
    serverList_->SetItemText(selectedRow_, listText(name));
}

void OSCClientGUI::onDelete(wxCommandEvent&)
{
    if (selectedRow_ < 0 || selectedRow_ >= serverList_->GetItemCount())
        return;
    const long row = selectedRow_;
    const long data = static_cast<long>(serverList_->GetItemData(row));
    // Emptied first: deleting the row may report a deselection.
    clearFields();
    serverList_->DeleteItem(row);
    forgetRow(row);
    if (data != -1) {
        markPatchesRoutedTo(static_cast<int32_t>(data));
        OSCClient::instance()->removeServer(static_cast<int32_t>(data), this);
    }
}

void OSCClientGUI::onEnableClient(wxCommandEvent&)
{
    OSCClient* client = OSCClient::instance();
    const bool wasRunning = client->isRunning();
    const bool on = enableBox_->GetValue();
    writeConfigIntValue(setting::OSC_client, on ? 1 : 0);
    if (!on && wasRunning)
        client->stopSending();
    else if (on && !wasRunning)
        client->startSending();
}

void OSCClientGUI::onNormalize(wxCommandEvent&)
{
    const bool on = normalizeBox_->GetValue();
    writeConfigIntValue(setting::OSC_normalizeParameterValuesOut, on ? 1 : 0);
    OSCClient::instance()->setNormalizeOut(on);
}

void OSCClientGUI::onUpdateOnLoad(wxCommandEvent&)
{
    writeConfigIntValue(setting::OSC_updateOnLoad, updateOnLoadBox_->GetValue() ? 1 : 0);
}

} // namespace tarvik
