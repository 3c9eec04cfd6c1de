#include "widgets/controls/LED2.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include <algorithm>
#include <memory>

LED2::LED2(wxWindow* parent, wxWindowID id, const wxSize& size, const wxColour& colour)
    : wxPanel(parent, id, wxDefaultPosition, size, wxBORDER_NONE)
    , colour_(colour)
{
    SetMinSize(size);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &LED2::onPaint, this);
}

void LED2::tick(double elapsed)
{
    if (state.tick(elapsed))
        Refresh(true);
}

void LED2::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    const wxSize size = GetClientSize();
    const double d = std::min(size.x, size.y) - 1.0;
    const wxColour dark(colour_.Red() / 4, colour_.Green() / 4, colour_.Blue() / 4);
    gc->SetPen(wxPen(wxColour(60, 60, 60)));
    gc->SetBrush(wxBrush(state.isLit() ? colour_ : dark));
    gc->DrawEllipse(0.5, 0.5, d, d);
}
