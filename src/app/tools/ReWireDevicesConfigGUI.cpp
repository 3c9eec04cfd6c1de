/*
 * Builds a window with a device list above a small property form, and moves settings between that
 * form and ReWireDeviceSettings. Selecting a row runs select(), which loads the device's stored
 * settings into the controls; the Apply button runs apply(), which stores them and shows what was
 * kept. Both find the device through selectedDevice(), which depends on selected_ and on the row
 * map filled once in the constructor.
 */
#include "app/tools/ReWireDevicesConfigGUI.h"

#include "devices/rewire/ReWireDeviceSettings.h"
#include "devices/rewire/ReWireManager.h"
#include "platform/rewire/ReWireRecords.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/CheckBox.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace tarvik {

ReWireDevicesConfigGUI::ReWireDevicesConfigGUI(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : ToolFrame(parent, _("ReWire Devices"), size,
                wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN,
                "ReWireDevicesConfigGUI")
{
    // The base class is given its default position, so a chosen one is applied here;
    // restoreGeometry() runs later and can replace it.
    if (position != wxDefaultPosition)
        Move(position);
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                              "panel");
    applySkinBackground(panel);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* devices = new wxStaticBoxSizer(wxVERTICAL, panel, _("Devices"));
    list_ = new wxListCtrl(devices->GetStaticBox(), ListId, wxDefaultPosition, wxSize(260, 180),
                           wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    list_->InsertColumn(0, _("Name"), wxLIST_FORMAT_LEFT, 240);
    devices->Add(list_, 1, wxEXPAND | wxALL, 5);
    top->Add(devices, 1, wxEXPAND | wxALL, 5);

    auto* properties = new wxStaticBoxSizer(wxVERTICAL, panel, _("Properties"));
    wxWindow* box = properties->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    audio_ = new TextBox(box, wxID_ANY, "0");
    midi_ = new TextBox(box, wxID_ANY, "0");
    launch_ = new CheckBox(box, wxID_ANY, wxString());
    grid->Add(new ::StaticText(box, wxID_ANY, _("Audio Outputs")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(audio_, 1, wxEXPAND);
    grid->Add(new ::StaticText(box, wxID_ANY, _("MIDI Inputs")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(midi_, 1, wxEXPAND);
    grid->Add(new ::StaticText(box, wxID_ANY, _("Auto Launch/Close Program")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(launch_, 0, wxALIGN_CENTER_VERTICAL);
    properties->Add(grid, 0, wxEXPAND | wxALL, 5);
    apply_ = new PButton(box, ApplyId, _("Apply"));
    properties->Add(apply_, 0, wxALIGN_RIGHT | wxALL, 5);
    top->Add(properties, 0, wxEXPAND | wxALL, 5);
    panel->SetSizer(top);

    // No row is selected yet, so the fields start disabled until select() enables them.
    audio_->Enable(false);
    midi_->Enable(false);
    launch_->Enable(false);

    // Without a manager the list stays empty and rowDevice_ has no entries, so selectedDevice()
    // finds nothing.
    if (ReWireManager* mixer = ReWireManager::existing()) {
        int row = 0;
        const auto& entries = mixer->devices();
        for (size_t index = 0; index < entries.size(); ++index) {
            if (!entries[index].offered)
                continue;
            list_->InsertItem(row, wxString::FromUTF8(entries[index].name));
            // Row numbers and device indexes part once a device is skipped: with devices 0 and 2
            // offered and 1 not, row 0 maps to 0 and row 1 to 2.
            rowDevice_[row++] = static_cast<int>(index);
        }
    }

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, 1, wxEXPAND);
    SetSizer(frameSizer);
    SetMinSize(frameSizer->GetMinSize());
    // A requested size too small for the layout in either direction gives way to the fitted size.
    if (GetSize().x < frameSizer->GetMinSize().x || GetSize().y < frameSizer->GetMinSize().y)
        Fit();
    // Runs after the layout and the minimum size are set, so a stored geometry is applied over the
    // size worked out above.
    restoreGeometry();

    Bind(wxEVT_LIST_ITEM_SELECTED, &ReWireDevicesConfigGUI::onItemSelected, this, ListId);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &ReWireDevicesConfigGUI::onItemDeselected, this, ListId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { apply(); }, ApplyId);
}

// Resolves selected_ to a device through rowDevice_. The index is checked against the manager's
// present list, since the map was filled at construction. A device without info still succeeds,
// with 0 channels; otherwise the count is capped at kMaxChannels. On false, name and channels are
// left as they were.
bool ReWireDevicesConfigGUI::selectedDevice(std::string& name, int32_t& channels) const
{
    ReWireManager* mixer = ReWireManager::existing();
    auto row = rowDevice_.find(selected_);
    if (!mixer || row == rowDevice_.end() || size_t(row->second) >= mixer->devices().size())
        return false;
    name = mixer->devices()[size_t(row->second)].name;
    const ReWireDeviceInfo* info = mixer->deviceInfo(row->second);
    channels = info ? int32_t(std::min(info->channelCount, ReWireDeviceInfo::kMaxChannels)) : 0;
    return true;
}

void ReWireDevicesConfigGUI::select(int row)
{
    // Must be set before the lookup, because selectedDevice() reads selected_ and not the row
    // passed in.
    selected_ = row;
    std::string name;
    int32_t channels = 0;
    if (!selectedDevice(name, channels))
        return;
    audio_->Enable(true);
    midi_->Enable(true);
    launch_->Enable(true);
    apply_->Enable(true);
    const ReWireDeviceSettings settings = ReWireDeviceSettings::read(name, channels);
    // ChangeValue, unlike SetValue, sends no text event, so loading the settings does not look
    // like typing.
    audio_->ChangeValue(wxString::Format("%d", settings.audioChannels));
    midi_->ChangeValue(wxString::Format("%d", settings.midiPorts));
    launch_->SetValue(settings.autoLaunch != 0);
}

// Returns the form to its empty state. With selected_ at -1, which is never a key of rowDevice_, a
// later apply() returns without storing.
void ReWireDevicesConfigGUI::deselect()
{
    audio_->Enable(false);
    midi_->Enable(false);
    launch_->Enable(false);
    apply_->Enable(false);
    audio_->ChangeValue("0");
    midi_->ChangeValue("0");
    selected_ = -1;
}

void ReWireDevicesConfigGUI::apply()
{
    std::string name;
    int32_t channels = 0;
    if (selected_ < 0 || !selectedDevice(name, channels))
        return;
    const ReWireDeviceSettings stored = ReWireDeviceSettings::apply(
        name, channels, audio_->GetValue().utf8_string(), midi_->GetValue().utf8_string(), launch_->GetValue());
    // The boxes are rewritten from the returned settings, so they show the numbers that were
    // stored even where these differ from the typed text.
    audio_->ChangeValue(wxString::Format("%d", stored.audioChannels));
    midi_->ChangeValue(wxString::Format("%d", stored.midiPorts));
}

void ReWireDevicesConfigGUI::onItemSelected(wxListEvent& event)
{
    select(static_cast<int>(event.GetIndex()));
}

void ReWireDevicesConfigGUI::onItemDeselected(wxListEvent&)
{
    deselect();
}

} // namespace tarvik
