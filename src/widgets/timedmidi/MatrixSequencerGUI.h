#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <map>
#include <set>
#include <vector>

class CheckBox;
class LED2;
class PKnob;
class TextBox;

namespace tarvik {

class MatrixSequencer;

// The matrix sequencer's panel: one cell per grid cell, row by row, each a
// check box (Enable) beside a red LED (Active Pos) over a knob (Value,
// positions 0..255); under the grid the minimum's and maximum's names and
// text boxes. Ids come from the module window, cell by cell the check box,
// the LED and the knob, then the two text boxes. A typed minimum or
// maximum outside the parameter's user range (or no number) puts the
// current value back into the box. GUI thread only.
class MatrixSequencerGUI : public ContainedPanel, public ControlListener {
public:
    MatrixSequencerGUI(MatrixSequencer& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    void guiIdle(double elapsedMs) override;
    Parameter* getControlParameter(int controlId) override;

    // The control showing a parameter, or null.
    wxWindow* controlOf(int parameterId) const;
    TextBox* minimumBox() const { return minimum_; }
    TextBox* maximumBox() const { return maximum_; }
    // Commits the text of a range box as Enter or leaving it does.
    void commitText(TextBox* box);

private:
    void onKnob(wxCommandEvent& event);
    void onCheck(wxCommandEvent& event);
    void onText(wxCommandEvent& event);
    void showValueText(TextBox* box, int parameterId);
    void showStatus(Parameter* parameter);
    int bind(wxWindow* control, int parameterId);

    MatrixSequencer& module_;
    GUIContainer* window_;
    std::map<int, int> parameterOfControl_;
    std::map<int, wxWindow*> controlOfParameter_;
    std::vector<LED2*> leds_;
    TextBox* minimum_ = nullptr;
    TextBox* maximum_ = nullptr;
};

} // namespace tarvik
