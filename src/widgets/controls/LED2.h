#pragma once
#include "widgets/controls/LEDState.h"

#include <wx/colour.h>
#include <wx/panel.h>

// A round indicator light of a fixed size in one colour, lit or dark as its
// state says (LEDState: lit, unlit, blinking, timed flash). Owners change
// the state and repaint it on their GUI tick. GUI thread only.
class LED2 : public wxPanel {
public:
    LED2(wxWindow* parent, wxWindowID id, const wxSize& size, const wxColour& colour);

    // Repaints when the state asks for it after a tick of elapsed ms.
    void tick(double elapsed);

    tarvik::LEDState state;

private:
    void onPaint(wxPaintEvent& event);
    wxColour colour_;
};
