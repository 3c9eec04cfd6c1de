#pragma once
#include <wx/slider.h>

namespace tarvik {
class ControlListener;
}

// A slider bound to a module parameter: positions 0 to 255 for the
// parameter's normalized value (inverted sliders, the vertical ones, put the
// maximum at the top: position = (1 - value) x 255). With a listener a right
// click offers the parameter menu with "Set value"; a value the menu sets
// moves the slider at once. The vertical wheel steps the position by 5 (1
// with Shift), wheel-up towards the maximum value in both orientations, and
// sends the slider event. Setting the position from code sends no event
// and redraws the slider at once. GUI thread only.
class Slider : public wxSlider {
public:
    Slider(wxWindow* parent, wxWindowID id, int position, long style = wxSL_HORIZONTAL, bool inverted = false);

    // The position of a normalized value, truncated.
    int positionOf(double normalized) const;
    // The normalized value of the current position.
    double normalizedPosition() const;
    // Redrawn once the toolkit has placed the knob anew: the native slider
    // would keep drawing the old position until the pointer next passes
    // over it.
    void SetValue(int position) override;
    // The position one wheel event moves to: a rotation below one wheel
    // delta keeps it; a reversed slider (vertical, top end at minimum)
    // steps down on wheel-up.
    static int wheelTarget(int position, int minimum, int maximum, int rotation, int wheelDelta, bool shift,
                           bool reversed);

    tarvik::ControlListener* listener = nullptr;
    const bool inverted;

private:
    void onContextMenu(wxContextMenuEvent& event);
    void onMenuCommand(wxCommandEvent& event);
    void onWheel(wxMouseEvent& event);
};
