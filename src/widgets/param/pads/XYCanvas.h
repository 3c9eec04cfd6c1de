#pragma once
#include <wx/panel.h>

namespace tarvik {

class GUIContainer;
class XY;
class XYGUI;

// The XY pad: a 260 x 260 panel with a "+" cursor at the pixel of "X" and
// "Y" (XYPadGeometry). A left press off the cursor jumps there, a press on
// it only starts the drag; dragging with the mouse captured moves the
// cursor and sets both parameters through the panel. GUI thread only.
class XYCanvas : public wxPanel {
public:
    XYCanvas(XYGUI& panel, XY& module, GUIContainer* window);
    ~XYCanvas() override;

    // Cursor from the parameters (after a change from elsewhere).
    void placeFromParameters();
    void setOriginAtBottom(bool on) { originAtBottom_ = on; }
    int cursorX() const { return px_; }
    int cursorY() const { return py_; }

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void placeAt(int x, int y);
    void showStatus();

    int px_ = 0;
    int py_ = 0;
    XY& module_;
    GUIContainer* window_;
    bool dragging_ = false;
    int charWidth_ = 8;
    int charHeight_ = 12;
    XYGUI& panel_;
    bool originAtBottom_ = false;
};

} // namespace tarvik
