#pragma once
#include "model/context/GUIContainer.h"
#include "model/parameters/Control.h"
#include "widgets/controls/ControlListener.h"

#include <wx/panel.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class LED2;
class Slider;
class TextBox;
class wxFlexGridSizer;
class wxScrolledWindow;
class wxTextUrlEvent;

namespace tarvik {

class Nodlet;
class PButton;

// The panel of every module without a panel of its own: one row per
// parameter with a GUI kind (1 to 19), laid out in "Num Columns" rows per
// grid line, each row made of the parameter's name and the control of its
// kind (GenericLayout says how many cells). Controls write their parameter
// and tell the module at once; changed parameters come back through
// parametersChanged on the window's tick, which also runs the LEDs down.
//
// Control ids come from the module window's counter (the first is 221), so
// the window passed as parent must be the module window or one of its
// children; without a module window the panel counts from 221 itself.
//
// GUI thread only.
class GUIGeneric : public wxPanel, public ContainedGUI, public ControlListener {
public:
    struct ControlEntry {
        int parameterId;
        int kind;
    };
    struct ParameterEntry {
        int controlId;
        int kind;
        wxWindow* control;
    };

    GUIGeneric(Nodlet* module, wxWindow* parent);
    ~GUIGeneric() override;

    // ContainedGUI
    void parametersChanged(const std::set<int>& ids) override;
    // Runs the LEDs (flash timers, blinking) and repaints those that ask.
    void guiIdle(double elapsedMs) override;
    // "choice_reset" with a parameter id refills that choice; else false.
    bool handleCommand(const std::string& command, const std::string& argument) override;
    void setFocus() override;

    // ControlListener
    Parameter* getControlParameter(int controlId) override;

    // The media pool's files of a kind (0 audio, 1 MIDI, 2 phase vocoder)
    // come and go: the shortcut choices of that kind follow by name.
    void mediaFileAdded(const std::string& name, int kind);
    void mediaFileRemoved(const std::string& name, int kind);

    // Files dropped on the panel: each goes into the media pool (failures are
    // shown); the first loaded file of a kind, in path order, becomes the
    // value of every shortcut parameter of that kind.
    void dropFiles(const std::vector<std::string>& paths);
    // A "WaveView" command button: a wave view window of the module window
    // on the parameter's attached "AudioDataProvider" (none: nothing).
    void openWaveView(Parameter* parameter);
    size_t openWaveViews() const;

    // The handler of every bound control event (also for tests).
    void onControlEvent(wxCommandEvent& event);

    const std::map<int, ControlEntry>& controlTable() const { return controls_; }
    const std::map<int, ParameterEntry>& parameterTable() const { return parameters_; }
    // The control of a parameter (null when it has no row), and a slider's
    // value text box.
    wxWindow* controlOf(int parameterId) const;
    TextBox* textBoxOfSlider(int sliderId) const;
    const std::vector<int>& shortcutIds(int kind) const;
    wxScrolledWindow* scrollArea() const { return scroll_; }
    wxWindow* focusControl() const { return focus_; }

private:
    // The maker of a control kind (GUIGenericControls.cpp): adds the row's
    // cells to the grid and returns the control. A new kind is a row of
    // controlMakers() plus its maker; a kind without a row makes nothing.
    using ControlMaker = wxWindow* (GUIGeneric::*)(Parameter* parameter, int controlId, int kind);
    struct MakerRow {
        Control kind;
        ControlMaker make;
    };
    static std::span<const MakerRow> controlMakers();
    static int sliderPosition(double normalized);
    static std::string valueText(const Parameter& parameter);

    int allocateId();
    void addRow(Parameter* parameter, int id, int kind, int rowWidth);
    wxWindow* makeControl(Parameter* parameter, int controlId, int kind);
    wxWindow* makeSlider(Parameter* parameter, int controlId, int kind);
    wxWindow* makeCheckbox(Parameter* parameter, int controlId, int kind);
    wxWindow* makeChoice(Parameter* parameter, int controlId, int kind);
    wxWindow* makeTextBox(Parameter* parameter, int controlId, int kind);
    wxWindow* makeTextArea(Parameter* parameter, int controlId, int kind);
    wxWindow* makeCommandButton(Parameter* parameter, int controlId, int kind);
    wxWindow* makeFileSelector(Parameter* parameter, int controlId, int kind);
    wxWindow* makeMediaPoolShortcut(Parameter* parameter, int controlId, int kind);
    wxWindow* makeToggleButton(Parameter* parameter, int controlId, int kind);
    wxWindow* makeLabel(Parameter* parameter, int controlId, int kind);
    wxWindow* makeLED(Parameter* parameter, int controlId, int kind);
    wxWindow* makeKnob(Parameter* parameter, int controlId, int kind);
    wxWindow* makeVerticalSlider(Parameter* parameter, int controlId, int kind);
    wxWindow* addLabelledCell(Parameter* parameter, const wxString& label);
    wxWindow* addNameCell(Parameter* parameter);
    void fillChoice(wxWindow* control, Parameter* parameter);
    void showSlider(Parameter* parameter, Slider* slider, int controlId);
    static void showToggled(PButton* button, bool flag);
    void resyncChoice(wxWindow* control, Parameter* parameter);
    void commitSliderText(int textBoxId, Slider* slider);
    void commitTextBox(Parameter* parameter, wxWindow* control);
    void commitTextArea(Parameter* parameter, wxWindow* control, bool enter);
    void showStatus(Parameter* parameter);
    void onTextUrl(wxTextUrlEvent& event);
    void bindText(int id, bool withChanges);
    GUIContainer* window() const;
    void connectMediaPool();
    static bool opensWaveView(Parameter* parameter);

    Nodlet* module_;
    wxWindow* window_;
    wxScrolledWindow* scroll_ = nullptr;
    wxFlexGridSizer* grid_ = nullptr;
    std::map<int, ControlEntry> controls_;
    std::map<int, ParameterEntry> parameters_;
    std::map<int, TextBox*> sliderTextBoxes_;
    std::map<int, Slider*> textBoxSliders_;
    std::vector<int> shortcutIds_[3];
    std::vector<LED2*> leds_;
    wxWindow* focus_ = nullptr;
    int ownCounter_ = 220;
    class MediaLink;
    struct MediaLinkDeleter {
        void operator()(MediaLink* link) const;
    };
    std::unique_ptr<MediaLink, MediaLinkDeleter> mediaLink_;
};

} // namespace tarvik
