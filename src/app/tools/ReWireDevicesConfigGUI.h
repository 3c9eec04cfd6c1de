#pragma once
#include "app/tools/ToolFrame.h"

#include <map>
#include <string>

class CheckBox;
class TextBox;
class wxListCtrl;
class wxListEvent;

namespace tarvik {

class PButton;

// The "ReWire Devices" tool window: the mixer's offered devices, and for the
// selected one how many audio outputs and MIDI ports its module gets and
// whether the device's application starts and quits with it
// (ReWireDeviceSettings). Only the settings change; modules made afterwards
// use them. Rows are listed once, from the devices the mixer found.
//
// GUI thread only.
class ReWireDevicesConfigGUI : public ToolFrame {
public:
    enum Id { ListId = 10001, ApplyId = 10002 };

    ReWireDevicesConfigGUI(wxWindow* parent, const wxPoint& position = wxDefaultPosition,
                           const wxSize& size = wxSize(300, 400));

    // Stores what the controls hold for the selected device; nothing
    // without a selection.
    void apply();

    wxListCtrl* list() const { return list_; }
    TextBox* audioBox() const { return audio_; }
    TextBox* midiBox() const { return midi_; }
    CheckBox* launchBox() const { return launch_; }
    PButton* applyButton() const { return apply_; }
    int selectedRow() const { return selected_; }

private:
    void select(int row);
    void deselect();
    bool selectedDevice(std::string& name, int32_t& channels) const;
    void onItemSelected(wxListEvent& event);
    void onItemDeselected(wxListEvent& event);

    wxListCtrl* list_ = nullptr;
    TextBox* audio_ = nullptr;
    TextBox* midi_ = nullptr;
    CheckBox* launch_ = nullptr;
    PButton* apply_ = nullptr;
    int selected_ = -1;
    std::map<int, int> rowDevice_;
};

} // namespace tarvik
