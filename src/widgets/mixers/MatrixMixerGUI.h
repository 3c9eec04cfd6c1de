#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <map>

namespace tarvik {

class GUIContainer;
class MatrixMixer;
class PKnob;

// The matrix mixer's panel: an N x N grid of 30 x 30 knobs, row i for input
// i + 1 and column j for output j + 1, each bound to the gain parameter of
// its cell (id i x N + j). A knob turned by the user sets its parameter
// through its scaling curve and shows "<name>: <value>" in the window's
// status line; changes made elsewhere turn the knob without an event back.
// window (the module window, or null) gives the control ids and the status
// line. GUI thread only.
class MatrixMixerGUI : public ContainedPanel, public ControlListener {
public:
    MatrixMixerGUI(MatrixMixer& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    Parameter* getControlParameter(int controlId) override;

    // The knob of the parameter index, or null.
    PKnob* knobOf(int parameterIndex) const;

private:
    void onKnobChanged(wxCommandEvent& event);

    MatrixMixer& module;
    GUIContainer* window;
    std::map<int, PKnob*> knobsByParameter;
    std::map<int, int> parameterByControl;
};

} // namespace tarvik
