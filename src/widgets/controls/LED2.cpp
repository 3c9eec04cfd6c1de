/*
 * Paints the lamp that its LEDState describes: tick advances the state and requests a repaint, and
 * onPaint picks red or black from isLit without changing the state.
 */
#include "widgets/controls/LED2.h"

#include <wx/dcbuffer.h>

LED2::LED2(wxWindow* parent, wxWindowID id, const wxSize& size, const wxColour& colour)
    : wxPanel(parent, id, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
    , colour_(colour)
{
    SetMinSize(size);
    if (parent)
        SetBackgroundColour(parent->GetBackgroundColour());
    // wxAutoBufferedPaintDC requires this style; onPaint then clears the whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &LED2::onPaint, this);
    state.repaint = true;
}

void LED2::tick(double elapsed)
{
    if (state.tick(elapsed))
        Refresh(true);
}

wxRect LED2::discRect(const wxSize& size)
{
    const int w = size.x;
    const int h = size.y;
    // The width alone sets the diameter, and the height just centres the disc: 20 by 30 gives an
    // 18-pixel disc at (1, 6).
    return wxRect(1, h / 2 - w / 2 + 1, 2 * (w / 2) - 2, 2 * (w / 2) - 2);
}

void LED2::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxColour& fill = state.isLit() ? *wxRED : *wxBLACK;
    dc.SetPen(wxPen(fill));
    dc.SetBrush(wxBrush(fill));
    dc.DrawEllipse(discRect(GetClientSize()));
}
