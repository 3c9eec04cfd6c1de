#pragma once
#include <wx/frame.h>

namespace tarvik {

class CurveView;

// The curve editor's top-level window: one CurveView and a one-field status
// line ("status_line"). Keys it receives go to the view's layers.
// GUI thread only.
class CurveViewFrame : public wxFrame {
public:
    // closable: with a close box that destroys the frame; without one
    // (the envelope editor's window) a close request only hides it.
    explicit CurveViewFrame(wxWindow* parent, bool closable = true);

    CurveView* view = nullptr;

private:
    void onKey(wxKeyEvent& event);
    void onClose(wxCloseEvent& event);
    bool closable;
};

} // namespace tarvik
