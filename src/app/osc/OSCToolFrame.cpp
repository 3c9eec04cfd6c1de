#include "app/osc/OSCToolFrame.h"

#include "app/mainwindow/FrameGeometry.h"
#include "platform/preferences/Settings.h"
#include "widgets/windows/FloatingFrames.h"

#include <algorithm>

namespace tarvik {

namespace {

long toolFrameStyle(bool resizable, bool hasParent)
{
    long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxFRAME_NO_TASKBAR |
                 wxCLIP_CHILDREN;
    if (resizable)
        style |= wxRESIZE_BORDER;
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    if (floatOnParent == 1 && hasParent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    return style;
}

} // namespace

OSCToolFrame::OSCToolFrame(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size,
                           bool resizable, const char* frameName)
    : wxFrame(parent, wxID_ANY, title, position, size, toolFrameStyle(resizable, parent != nullptr), frameName)
{
    FloatingFrames::add(this);
    Bind(wxEVT_CLOSE_WINDOW, &OSCToolFrame::onCloseFrame, this);
    Bind(wxEVT_SHOW, &OSCToolFrame::onShowFrame, this);
}

OSCToolFrame::~OSCToolFrame()
{
    FloatingFrames::remove(this);
    FrameGeometry::save(this);
}

void OSCToolFrame::finishLayout()
{
    Fit();
    SetMinSize(GetSize());
    FrameGeometry::restore(this);
}

void OSCToolFrame::onShowFrame(wxShowEvent& event)
{
    event.Skip();
    if (event.IsShown() && !fittedOnScreen_) {
        fittedOnScreen_ = true;
        CallAfter(&OSCToolFrame::fitToShownContent);
    }
}

namespace {

void forgetToolBestSizes(wxWindow* window)
{
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        forgetToolBestSizes(child);
}

} // namespace

void OSCToolFrame::fitToShownContent()
{
    wxSizer* sizer = GetSizer();
    if (!sizer)
        return;
    forgetToolBestSizes(this);
    const wxSize needed = ClientToWindowSize(sizer->GetMinSize());
    const wxSize now = GetSize();
    const wxSize wanted(std::max(now.x, needed.x), std::max(now.y, needed.y));
    SetMinSize(wxSize(std::max(GetMinSize().x, needed.x), std::max(GetMinSize().y, needed.y)));
    if (wanted != now)
        SetSize(wanted);
    Layout();
}

void OSCToolFrame::hideFrame()
{
    if (IsFullScreen())
        ShowFullScreen(false);
    Hide();
}

void OSCToolFrame::onCloseFrame(wxCloseEvent& event)
{
    // The main window deletes its tool windows itself at exit (Destroy, no
    // close event); a close that cannot be refused still goes.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    event.Veto();
    hideFrame();
}

} // namespace tarvik
