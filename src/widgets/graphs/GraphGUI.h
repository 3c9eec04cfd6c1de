#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <string>

class Choice;

namespace tarvik {

class BaseGraphCanvas;
class GUIContainer;
class LookupTable;

// The lookup-table module's panel: the table drawn as a graph, the
// interpolation and audio-file choices, and the clipboard buttons that copy
// the whole table as text ("v;v;...;"). Every edit is a parameter change
// announced as from any control. window (the module window, or null) gives
// the control ids and the status line. GUI thread only.
class GraphGUI : public ContainedPanel, public ControlListener {
public:
    GraphGUI(LookupTable& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    Parameter* getControlParameter(int controlId) override;

    // The table as clipboard text, and a clipboard text applied to it
    // (pieces that are no number leave their point as it is).
    std::string tableText() const;
    void applyTableText(const std::string& text);
    // Fills the points of a ramp from "Graph Settings" and announces them.
    void applyRamp(int start, int end, double a, double b, int function);
    void announce(Parameter* parameter);
    void setStatus(const std::string& text);

    BaseGraphCanvas* canvas() { return graph; }
    Choice* interpolationChoice() { return interpolation; }
    Choice* audioFileChoice() { return audioFile; }
    int firstControlId() const { return idBase; }

private:
    void onCommand(wxCommandEvent& event);
    void copyToClipboard();
    void pasteFromClipboard();
    void fillAudioFileChoice();

    LookupTable& module;
    GUIContainer* window;
    int idBase;
    int count;
    BaseGraphCanvas* graph = nullptr;
    Choice* interpolation = nullptr;
    Choice* audioFile = nullptr;
};

} // namespace tarvik
