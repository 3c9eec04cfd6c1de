#include "widgets/generic/ScrollArea.h"

#include <wx/display.h>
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
    const wxSize needed = content->GetMinSize();
    const int display = wxDisplay::GetFromWindow(GetParent());
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    limit = wxSize(std::max(200, area.width - 60), std::max(200, area.height - 160));
    const wxSize shown(std::min(needed.x, limit.x), std::min(needed.y, limit.y));
    SetSize(shown);
    const auto units = [](int length, int step) { return step > 0 ? (length + step - 1) / step : 0; };
    SetScrollbars(stepX, stepY, units(needed.x, stepX), units(needed.y, stepY), 0, 0);
    return shown;
}

wxSize ScrollArea::DoGetBestSize() const
{
    wxSize rows = GetSizer() ? GetSizer()->GetMinSize() : wxScrolledWindow::DoGetBestSize();
    if (limit.x > 0)
        rows.x = std::min(rows.x, limit.x);
    if (limit.y > 0)
        rows.y = std::min(rows.y, limit.y);
    return rows;
}

} // namespace tarvik
