#include "widgets/generic/ScrollArea.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace tarvik {

ScrollArea::ScrollArea(wxWindow* parent, long style)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, "panel")
{
}

wxSize ScrollArea::holdContent(wxSizer* content, int stepX, int stepY)
{
    SetSizer(content);
    stepX_ = stepX;
    stepY_ = stepY;
    return fitContent();
}

wxSize ScrollArea::fitContent()
{
    wxSizer* content = GetSizer();
    if (!content)
        return GetSize();
    const int stepX = stepX_, stepY = stepY_;
    const wxSize needed = content->GetMinSize();
    const int display = wxDisplay::GetFromWindow(GetParent());
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    limit = wxSize(std::max(200, area.width - 60), std::max(200, area.height - 160));
    // A bar one way takes room the other way, which the content then needs
    // besides its own.
    bool scrollsY = stepY > 0 && needed.y > limit.y;
    const bool scrollsX = stepX > 0 && needed.x + (scrollsY ? barWidth() : 0) > limit.x;
    scrollsY = scrollsY || (stepY > 0 && scrollsX && needed.y + barHeight() > limit.y);
    withBars_ = wxSize(scrollsY ? barWidth() : 0, scrollsX ? barHeight() : 0);
    const wxSize shown(std::min(needed.x + withBars_.x, limit.x), std::min(needed.y + withBars_.y, limit.y));
    SetSize(shown);
    // Scroll bars only a way the content passes the display: a content that
    // fits is shown whole, also while a window manager first gives the
    // frame less room than its least size (room for its title bar), when
    // bars would take the little height there is (the toolkit warns of
    // bars and check boxes a pixel high). The extent is the content's own,
    // not rounded up to whole steps past it.
    ShowScrollbars(scrollsX ? wxSHOW_SB_DEFAULT : wxSHOW_SB_NEVER, scrollsY ? wxSHOW_SB_DEFAULT : wxSHOW_SB_NEVER);
    SetScrollRate(scrollsX ? stepX : 0, scrollsY ? stepY : 0);
    SetVirtualSize(needed);
    return shown;
}

int ScrollArea::barWidth() const
{
    return std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
}

int ScrollArea::barHeight() const
{
    return std::max(0, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this));
}

wxSize ScrollArea::DoGetBestSize() const
{
    wxSize rows = GetSizer() ? GetSizer()->GetMinSize() + withBars_ : wxScrolledWindow::DoGetBestSize();
    if (limit.x > 0)
        rows.x = std::min(rows.x, limit.x);
    if (limit.y > 0)
        rows.y = std::min(rows.y, limit.y);
    return rows;
}

} // namespace tarvik
