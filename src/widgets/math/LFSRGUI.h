#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <wx/panel.h>

class Choice;

namespace tarvik {

class GUIContainer;
class LFSR;
class LFSRGUI;

// The row of 32 tap cells of the shift register's panel: cell i is the
// 19-pixel square at x = 5 + 19 i, y = 5; white with its diagonals drawn
// when tap i is on, solid black from "Length" on. A left click toggles the
// tap under the pointer (x alone decides: up to 4 is cell 0, 612 is cell 31,
// nothing from 613 on), the mouse stays captured until the button is
// released. GUI thread only.
class LFSRCanvas : public wxPanel {
public:
    static constexpr int kLeft = 5;
    static constexpr int kTop = 5;
    static constexpr int kCell = 19;

    LFSRCanvas(LFSR& module, LFSRGUI& panel);
    ~LFSRCanvas() override;

    // The cell a click at x toggles, or -1.
    static int cellAt(int x);

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent&) {}

    LFSR& module;
    LFSRGUI& panel;
    wxDECLARE_EVENT_TABLE();
};

// The shift register's panel: the tap cells, and the "Length" (1..32) and
// "Direction" ("Right", "Left") choices. Every edit goes to the module's
// parameters at once; changes made elsewhere reach it through
// parametersChanged on the module window's idle tick. window (the module
// window, or null) gives the control ids. GUI thread only.
class LFSRGUI : public ContainedPanel, public ControlListener {
public:
    LFSRGUI(LFSR& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    Parameter* getControlParameter(int controlId) override;

    LFSRCanvas* canvas() { return tapCanvas; }
    Choice* lengthChoice() { return length; }
    Choice* directionChoice() { return direction; }

private:
    void onChoice(wxCommandEvent& event);

    LFSR& module;
    LFSRCanvas* tapCanvas = nullptr;
    int lengthId = 0;
    int directionId = 0;
    Choice* length = nullptr;
    Choice* direction = nullptr;
};

} // namespace tarvik
