/*
 * Sizes the frame in two stages. finishLayout fits it before it is shown and restores the saved
 * geometry; the first show event then queues fitToShownContent, which measures again and can
 * enlarge the frame but not shrink it.
 */
#include "app/osc/OSCToolFrame.h"

#include "widgets/WindowHelpers.h"
#include "widgets/generic/ScrollArea.h"

#include <wx/sizer.h>

#include <algorithm>

namespace tarvik {

namespace {

long oscFrameStyle(bool resizable)
{
    long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN;
    if (resizable)
        style |= wxRESIZE_BORDER;
    return style;
}

} // namespace

OSCToolFrame::OSCToolFrame(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size,
                           bool resizable, const char* frameName)
    : ToolFrame(parent, title, size, oscFrameStyle(resizable), frameName, position)
{
    Bind(wxEVT_SHOW, &OSCToolFrame::onShowFrame, this);
}

void OSCToolFrame::finishLayout()
{
    Fit();
    SetMinSize(GetSize());
    restoreGeometry();
}

void OSCToolFrame::onShowFrame(wxShowEvent& event)
{
    event.Skip();
    if (event.IsShown() && !fittedOnScreen_) {
        fittedOnScreen_ = true;
        // Deferred until the show event has been handled; the flag set above keeps later shows
        // from fitting again.
        CallAfter(&OSCToolFrame::fitToShownContent);
    }
}

void OSCToolFrame::fitToShownContent()
{
    wxSizer* sizer = GetSizer();
    if (!sizer)
        return;
    forgetBestSizes(this);
    for (wxWindow* child : GetChildren())
        if (auto* area = dynamic_cast<ScrollArea*>(child))
            area->fitContent();
    // The sizer measures the client area, GetSize the whole window, so the borders must be added
    // before comparing.
    const wxSize needed = ClientToWindowSize(sizer->GetMinSize());
    const wxSize now = GetSize();
    // Each axis grows separately: 500x400 needing 430x620 becomes 500x620.
    const wxSize wanted(std::max(now.x, needed.x), std::max(now.y, needed.y));
    SetMinSize(wxSize(std::max(GetMinSize().x, needed.x), std::max(GetMinSize().y, needed.y)));
    if (wanted != now)
        SetSize(wanted);
    // Needed even at an unchanged size, when no size event would trigger a layout.
    Layout();
}

} // namespace tarvik
