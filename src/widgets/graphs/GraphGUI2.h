#pragma once
#include "widgets/controls/ControlListener.h"
#include "widgets/graphs/GraphFilePanel.h"

#include <string>

class CheckBox;
class Slider;
class TextBox;

namespace tarvik {

class BaseGraphCanvas2;
class FIRTable;
class GUIContainer;

// The FIR-table module's panel: the impulse response drawn as a graph, the
// audio-file choice with "Select file(s)", the length as a slider (0..255)
// and a text box that takes only a whole number in the length's range, and
// the fade check box.
// window (the module window, or null) receives the status texts.
// GUI thread only.
class GraphGUI2 : public GraphFilePanel, public ControlListener {
public:
    GraphGUI2(FIRTable& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    Parameter* getControlParameter(int controlId) override;
    void announce(Parameter* parameter);
    void setStatus(const std::string& text);

    // The length box's text applied as on Enter: a whole number in range
    // sets the length and moves the slider; anything else puts the box back.
    void commitLengthText();

    BaseGraphCanvas2* canvas() { return graph; }
    Slider* lengthSlider() { return slider; }
    TextBox* lengthBox() { return lengthText; }
    CheckBox* fadeBox() { return fade; }

private:
    void onCommand(wxCommandEvent& event);
    void onSlider(wxCommandEvent& event);
    void showLength();

    FIRTable& module;
    GUIContainer* window;
    int idBase;
    int count;
    BaseGraphCanvas2* graph = nullptr;
    Slider* slider = nullptr;
    TextBox* lengthText = nullptr;
    CheckBox* fade = nullptr;
};

} // namespace tarvik
