/*
 * Gives tool windows a shared life cycle: the constructor completes the frame style and registers
 * the window as floating, a close request is turned into hiding, and the destructor unregisters it
 * and saves its geometry.
 */
#include "app/tools/ToolFrame.h"

#include "app/mainwindow/FrameGeometry.h"
#include "platform/preferences/Settings.h"
#include "widgets/windows/FloatingFrames.h"

namespace tarvik {

namespace {

long toolFrameStyle(wxWindow* parent, long style)
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    style |= wxFRAME_NO_TASKBAR;
    // Floating needs a window to float on, so the bit is left out without a parent.
    if (floatOnParent == 1 && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    return style;
}

} // namespace

ToolFrame::ToolFrame(wxWindow* parent, const wxString& title, const wxSize& size, long style, const std::string& name,
                     const wxPoint& position)
    : wxFrame(parent, wxID_ANY, title, position, size, toolFrameStyle(parent, style), wxString::FromUTF8(name))
{
    FloatingFrames::add(this);
    Bind(wxEVT_CLOSE_WINDOW, &ToolFrame::onCloseRequest, this);
}

ToolFrame::~ToolFrame()
{
    FloatingFrames::remove(this);
    // The geometry is read here, while the wxFrame part still exists.
    FrameGeometry::save(this);
}

void ToolFrame::restoreGeometry()
{
    FrameGeometry::restore(this);
}

void ToolFrame::hideWindow()
{
    if (IsFullScreen())
        ShowFullScreen(false);
    Hide();
}

void ToolFrame::onCloseRequest(wxCloseEvent& event)
{
    // The main window deletes its tool windows itself; a forced close (the
    // toolkit tearing down) goes through.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    // The veto keeps the window alive, so its contents survive until it is shown again.
    event.Veto();
    hideWindow();
}

} // namespace tarvik
