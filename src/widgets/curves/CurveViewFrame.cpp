/*
 * Builds the window around a CurveView and decides what a close request does to it. The view
 * registers itself in the view pointer, which is null before that and again once the view is gone,
 * so onKey tests it. One key handler serves both directions and tells them apart by event type.
 */
#include "widgets/curves/CurveViewFrame.h"

#include "platform/preferences/Settings.h"
#include "widgets/curves/CurveView.h"
#include "widgets/windows/FloatingFrames.h"

namespace tarvik {

namespace {
long frameStyle(bool closable)
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    // The second style lacks the close and maximise boxes of the default one.
    long base = closable ? wxDEFAULT_FRAME_STYLE
                         : (wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER | wxCLIP_CHILDREN);
    return base | wxFRAME_NO_TASKBAR | (floatOnParent == 1 ? wxFRAME_FLOAT_ON_PARENT : 0);
}
} // namespace

CurveViewFrame::CurveViewFrame(wxWindow* parent, bool canClose)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxPoint(200, 200), wxSize(640, 272), frameStyle(canClose), "frame"),
      closable(canClose)
{
    FloatingFrames::add(this);
    Bind(wxEVT_CLOSE_WINDOW, &CurveViewFrame::onClose, this);
    Bind(wxEVT_KEY_DOWN, &CurveViewFrame::onKey, this);
    Bind(wxEVT_KEY_UP, &CurveViewFrame::onKey, this);
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
}

void CurveViewFrame::onClose(wxCloseEvent& event)
{
    // The owner keeps a frame without a close box; it must stay valid.
    if (!closable && event.CanVeto()) {
        // A forced close cannot be vetoed and falls through to Skip(), where the toolkit's own
        // handler destroys the frame.
        event.Veto();
        Hide();
        return;
    }
    event.Skip();
}

void CurveViewFrame::onKey(wxKeyEvent& event)
{
    if (view)
        view->deliverKey(event, event.GetEventType() == wxEVT_KEY_DOWN);
}

} // namespace tarvik
