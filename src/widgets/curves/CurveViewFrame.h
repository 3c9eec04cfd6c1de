#pragma once
#include <wx/frame.h>

namespace tarvik {

class CurveView;

// The curve editor's top-level window: one CurveView and a one-field status
// line ("status_line"). Keys it receives go to the view's layers.
// GUI thread only.
class CurveViewFrame : public wxFrame {
public:
    explicit CurveViewFrame(wxWindow* parent);

    CurveView* view = nullptr;

private:
    void onKey(wxKeyEvent& event);
};

} // namespace tarvik
