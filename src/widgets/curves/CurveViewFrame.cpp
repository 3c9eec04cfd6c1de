#include "widgets/curves/CurveViewFrame.h"

#include "platform/preferences/Settings.h"
#include "widgets/curves/CurveView.h"

namespace tarvik {

namespace {
long frameStyle()
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    return wxDEFAULT_FRAME_STYLE | wxFRAME_NO_TASKBAR | (floatOnParent == 1 ? wxFRAME_FLOAT_ON_PARENT : 0);
}
} // namespace

CurveViewFrame::CurveViewFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxPoint(200, 200), wxSize(640, 272), frameStyle(), "frame")
{
    Bind(wxEVT_KEY_DOWN, &CurveViewFrame::onKey, this);
    Bind(wxEVT_KEY_UP, &CurveViewFrame::onKey, this);
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
}

void CurveViewFrame::onKey(wxKeyEvent& event)
{
    if (view)
        view->deliverKey(event, event.GetEventType() == wxEVT_KEY_DOWN);
}

} // namespace tarvik
