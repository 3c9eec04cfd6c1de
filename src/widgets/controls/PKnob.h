#pragma once
#include <wx/colour.h>
#include <wx/panel.h>

namespace tarvik {

class ControlListener;

// The rotary knob of module panels: an integer value (0 to 255) drawn as the
// filled part of a 300-degree ring that runs clockwise from lower left over
// the top to lower right. Drags (up or right raise, down or left lower, one
// step per motion event) and the wheel change it by 5, by 1 with Shift, and
// each change the user makes sends a slider-updated event with the knob's id.
// Owners write the value back when the parameter changes (no event then).
// A right click offers the parameter menu of the listener. The drawing keeps
// the construction size even when a sizer stretches the window.
// GUI thread only.
class PKnob : public wxPanel {
public:
    PKnob(wxWindow* parent, wxWindowID id, const wxSize& size, int value);

    int GetValue() const { return value; }
    // Stores the value (as written, even outside the range) and refreshes.
    void SetValue(int newValue);
    bool Enable(bool enable = true) override;

    // The change one motion event from (lastX, lastY) to (x, y) makes:
    // +step, -step or 0. Vertical movement wins over horizontal movement,
    // which needs more than 2 pixels.
    static int dragDelta(int lastX, int lastY, int x, int y, int step);
    // The change one wheel event makes: a rotation below one wheel delta
    // changes nothing.
    static int wheelDelta(int rotation, int wheelDeltaUnit, int step);
    // The angle (degrees, clockwise from the positive x axis) where the
    // filled part ends, and whether any fill is drawn.
    static float valueAngle(int value, int minimum, int maximum);
    static bool drawsFill(int value, int minimum, int maximum);

    ControlListener* listener = nullptr;
    bool repaintRequested = false;
    int minimum = 0;
    int maximum = 255;

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onWheel(wxMouseEvent& event);
    void onContextMenu(wxContextMenuEvent& event);
    void onMenuCommand(wxCommandEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void sendChange();

    int width;
    int height;
    bool enabled = true;
    int value;
    int lastX = 0;
    int lastY = 0;
    wxColour gradientStart;
    wxColour gradientEnd;
};

} // namespace tarvik
