#pragma once
#include <wx/panel.h>

namespace tarvik {

class ControlListener;

// A rotary control bound to a module parameter: value 0 to 255 over a
// 270-degree arc. Dragging up or down turns it (one step per pixel) and
// sends the slider-change event with the new value; a right click offers
// the parameter menu with "Set value". Setting the value from code sends
// nothing. GUI thread only.
class PKnob : public wxPanel {
public:
    PKnob(wxWindow* parent, wxWindowID id, const wxSize& size, int value);

    int GetValue() const { return value_; }
    void SetValue(int value);

    ControlListener* listener = nullptr;
    bool repaintRequested = false;

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onContextMenu(wxContextMenuEvent& event);
    void onMenuCommand(wxCommandEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    int value_;
    int dragStartY_ = 0;
    int dragStartValue_ = 0;
};

} // namespace tarvik
