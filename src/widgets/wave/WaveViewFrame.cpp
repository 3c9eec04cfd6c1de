/*
 * Builds the frame around one WaveView, enters it in FloatingFrames and passes keyboard focus on
 * from the frame to the view.
 */
#include "widgets/wave/WaveViewFrame.h"

#include "platform/preferences/Settings.h"
#include "widgets/wave/WaveView.h"
#include "widgets/windows/FloatingFrames.h"

namespace tarvik {

WaveViewFrame::WaveViewFrame(wxWindow* parent, WaveViewParent* owner, const wxPoint& position, const wxSize& size,
                             const std::string& title, bool selectionEnabled)
{
    int32_t floatOnParent = 0;
    readConfigIntValue("Application.floatOnparent", floatOnParent);
    long style = wxDEFAULT_FRAME_STYLE | wxFRAME_NO_TASKBAR;
    if (floatOnParent == 1 && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    // The base is constructed without arguments, so the style can be worked out before Create
    // makes the window.
    Create(parent, wxID_ANY, wxString::FromUTF8(title), position, size, style, "frame");
    FloatingFrames::add(this);
    view = new WaveView(this, owner, selectionEnabled);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) {
        if (view)
            view->SetFocus();
    });
}

} // namespace tarvik
