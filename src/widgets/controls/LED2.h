#pragma once
#include "widgets/controls/LEDState.h"

#include <wx/colour.h>
#include <wx/panel.h>

// A round indicator lamp: a red disc when lit, a black one when dark, as its
// state says (LEDState: lit, unlit, blinking, timed flash). Owners change
// the state and call tick on their GUI tick, which repaints when needed.
// GUI thread only.
class LED2 : public wxPanel {
public:
    LED2(wxWindow* parent, wxWindowID id, const wxSize& size, const wxColour& colour);

    // Repaints when the state asks for it after a tick of elapsed ms.
    void tick(double elapsed);
    // The disc's bounding square for a window of that size: a 12 x 12 LED
    // (or 12 x 13) draws a 10-pixel disc at (1, 1).
    static wxRect discRect(const wxSize& size);

    tarvik::LEDState state;

private:
    void onPaint(wxPaintEvent& event);
    wxColour colour_;
};
