#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <array>
#include <string>

class CheckBox;
class Choice;
class Slider;
class StaticText;
class TextBox;
class wxBitmapButton;

namespace tarvik {

class GUIContainer;
class SyncTransport;

// The transport module's panel: tape-machine buttons, the position as text
// and on a slider, In and Out as bar.beat.tick and quarter notes, loop mode,
// tempo and meter. It changes the module through its parameters and
// setIn/setOut/locate and follows it by parameter notifications and by
// polling on the module window's tick (guiIdle). window (the module
// window, or null) receives the status texts. GUI thread only.
class SyncTransportGUI : public ContainedPanel, public ControlListener {
public:
    enum Button { Play, Pause, Stop, Home, Rewind, FastForward, End, ButtonCount };

    SyncTransportGUI(SyncTransport& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    void guiIdle(double elapsedMs) override;
    Parameter* getControlParameter(int controlId) override;
    void refreshTexts();

    wxBitmapButton* button(Button b) { return buttons[b]; }
    Slider* slider() { return positionSlider; }
    StaticText* position() { return positionLabel; }
    TextBox* inBox() { return inText; }
    TextBox* inQuarterNotesBox() { return inPPQText; }
    TextBox* outBox() { return outText; }
    TextBox* outQuarterNotesBox() { return outPPQText; }
    TextBox* tempoBox() { return bpmText; }
    Choice* numerator() { return numeratorChoice; }
    Choice* denominator() { return denominatorChoice; }
    CheckBox* loop() { return loopCheck; }
    const std::string& lastStatus() const { return status; }

private:
    // The three columns of the panel: loop points, transport, tempo and meter.
    wxSizer* buildPoints();
    wxSizer* buildTransport();
    wxSizer* buildMeter();
    void onCommand(wxCommandEvent& event);
    void onSlider(wxCommandEvent& event);
    void onScroll(wxScrollEvent& event);
    void commit(int id);
    void setStatus(const char* text);
    void showPoints();
    void setRunningButtons(bool running);

    SyncTransport& module;
    GUIContainer* window;
    std::array<wxBitmapButton*, ButtonCount> buttons{};
    Slider* positionSlider = nullptr;
    StaticText* positionLabel = nullptr;
    TextBox* inText = nullptr;
    TextBox* inPPQText = nullptr;
    TextBox* outText = nullptr;
    TextBox* outPPQText = nullptr;
    CheckBox* loopCheck = nullptr;
    TextBox* bpmText = nullptr;
    Choice* numeratorChoice = nullptr;
    Choice* denominatorChoice = nullptr;
    bool paused = false;
    bool dragging = false;
    bool settingSlider = false;
    std::string lastPositionText;
    double idleMs = 0;
    int idBase;
    std::string status;
};

} // namespace tarvik
