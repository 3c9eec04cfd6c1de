#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

class CheckBox;
class TextBox;

namespace tarvik {

class GUIContainer;
class LogMonitor;
class PButton;

// The panel of the event monitors (MIDI, MIDI 2, discrete): "Freeze" as a
// check box, the activity log the module writes in a read-only text area
// that follows the newest line, and "Send command", which asks the module
// to clear its log ("Clear Buffer" set to 1 and committed on every click).
// GUI thread only.
class MIDIMonitorGUI : public ContainedPanel, public ControlListener {
public:
    MIDIMonitorGUI(LogMonitor& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    Parameter* getControlParameter(int controlId) override;

    CheckBox* freezeBox() { return freeze; }
    TextBox* activityArea() { return activity; }
    PButton* clearButton() { return clear; }

private:
    void onControl(wxCommandEvent& event);

    LogMonitor& module;
    int freezeId = 0;
    int activityId = 0;
    int clearId = 0;
    TextBox* activity = nullptr;
    CheckBox* freeze = nullptr;
    PButton* clear = nullptr;
};

} // namespace tarvik
