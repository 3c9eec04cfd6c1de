#pragma once
#include <wx/panel.h>

class wxBoxSizer;

namespace tarvik {

// The program's tool bar: a borderless panel in the skin's bar colour
// (colour 21) that lays out its controls in one row, each vertically centred
// with a 2-point border, and fits itself to them. A click on the bar itself
// (not on a control) hands the keyboard focus to the bar's parent.
// GUI thread only.
class PToolBar : public wxPanel {
public:
    PToolBar(wxWindow* parent, wxWindowID id, const wxSize& size = wxDefaultSize);

    // Appends the control and fits the bar to its row; returns the control.
    wxWindow* addControl(wxWindow* control);
    // Fits the bar to the row (not larger than its maximum size); owners
    // call it after a control on the bar changed its size or was shown or
    // hidden.
    void fitToRow();
    // Lets the row break into lines no wider than width (ToolRowWrap) where
    // it would be wider, then fits the bar; 0 keeps it one row.
    void wrapTo(int width);
    bool Layout() override;

protected:

    wxBoxSizer* sizer;

private:
    void onLeftDown(wxMouseEvent& event);
    // Places the shown items in lines; returns the size they need.
    wxSize placeInLines(bool move);

    int wrapWidth_ = 0;
};

} // namespace tarvik
