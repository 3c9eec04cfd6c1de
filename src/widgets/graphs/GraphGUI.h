#pragma once
#include "widgets/controls/ControlListener.h"
#include "widgets/graphs/GraphFilePanel.h"

#include <wx/weakref.h>

#include <string>

class Choice;

namespace tarvik {

class BaseGraphCanvas;
class PToolBar;
class GUIContainer;
class LookupTable;

// The lookup-table module's panel: the table drawn as a graph, the
// interpolation and audio-file choices with "Select file(s)", and the
// clipboard buttons that copy the whole table as text ("v;v;...;"); these
// two sit on the module window's tool bar ("From Clipboard", then "To
// Clipboard"), or in a row above the grid when there is no module window.
// Every edit is a parameter change announced as from any control. window
// (the module window, or null) gives the control ids and the status line.
// GUI thread only.
class GraphGUI : public GraphFilePanel, public ControlListener {
public:
    GraphGUI(LookupTable& module, wxWindow* parent, GUIContainer* window = nullptr);
    ~GraphGUI() override;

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
    int firstControlId() const { return idBase; }

private:
    void onCommand(wxCommandEvent& event);
    void copyToClipboard();
    void pasteFromClipboard();
    void placeClipboardButtons(wxSizer* top);

    LookupTable& module;
    GUIContainer* window;
    int idBase;
    int count;
    BaseGraphCanvas* graph = nullptr;
    Choice* interpolation = nullptr;
    // The bar that holds the clipboard buttons, while it lives.
    wxWeakRef<PToolBar> toolBar;
};

} // namespace tarvik
