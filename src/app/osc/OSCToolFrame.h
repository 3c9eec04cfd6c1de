#pragma once
#include <wx/frame.h>

namespace tarvik {

// What the three OSC tool windows share: a frame owned by the main window,
// not in the task bar, floating on its parent when "Application.floatOnparent"
// is 1, in the application's floating-frame set, placed where it was last
// time (its geometry is kept under its frame name) and hidden instead of
// closed (leaving full screen first). GUI thread only.
class OSCToolFrame : public wxFrame {
public:
    // Hides the frame, leaving full screen first.
    void hideFrame();

protected:
    OSCToolFrame(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size, bool resizable,
                 const char* frameName);
    // Saves the geometry and leaves the floating-frame set.
    ~OSCToolFrame() override;

    // Fits the frame to its sizer, makes that its minimum size and restores
    // the saved geometry. Call once the controls are built.
    void finishLayout();

private:
    void onCloseFrame(wxCloseEvent& event);
    void onShowFrame(wxShowEvent& event);
    // Grows the frame to what its controls need once they are on screen
    // (some measure larger than before), and makes that its minimum.
    void fitToShownContent();

    bool fittedOnScreen_ = false;
};

} // namespace tarvik
