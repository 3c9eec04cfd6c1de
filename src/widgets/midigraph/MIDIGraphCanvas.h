#pragma once
#include "widgets/midigraph/MIDIGraphMaths.h"

#include <wx/panel.h>

#include <memory>
#include <string>

namespace tarvik {

class ContainedGUI;
class GUIContainer;
class Nodlet;

// The curve of a 128-entry MIDI value map (module parameters 0..127, ints
// 0..127): value labels on the left, "0" and "127" under the ends, one
// point per input value. Dragging with a button held sets the point under
// the pointer to the value at its height and fills points a quick stroke
// skipped; hovering shows "Point <n>: <value>" in the module window's
// status line; a left double-click opens "Graph Settings" and applies its
// ramp. Every edit is set on the module and committed through the panel.
// GUI thread only.
class MIDIGraphCanvas : public wxPanel {
public:
    MIDIGraphCanvas(wxWindow* parent, Nodlet& module, ContainedGUI& panel);
    ~MIDIGraphCanvas() override;

    // The module window whose status line shows the hover and drag texts.
    void setStatusWindow(GUIContainer* window) { statusWindow = window; }

    // Point i's height from its parameter's normalized value (no repaint).
    void updatePoint(int i);
    float pointHeight(int i) const { return points[static_cast<size_t>(i)]; }
    const MIDIGraphMaths::Plot& plot() const { return plot_; }

    // Runs "Graph Settings" and applies its ramp when it ends with OK.
    void runSettings();
    // Applies a ramp as OK in "Graph Settings" does.
    void applyRamp(int start, int startValue, int end, int endValue, MIDIGraphMaths::Ramp function);

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void setParameter(int i, int value);
    void showStatus(const std::string& text);

    std::unique_ptr<float[]> points;
    int lastIndex = -1;
    int lastValue = -1;
    Nodlet& module;
    GUIContainer* statusWindow = nullptr;
    double valueMinimum = 0;
    double labelMinimum = 0;
    double valueMaximum = 127;
    double labelMaximum = 127;
    ContainedGUI& panel;
    std::string pointLabel;
    MIDIGraphMaths::Plot plot_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tarvik
