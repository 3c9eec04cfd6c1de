#include "widgets/controls/PKnob.h"

#include "widgets/controls/ParameterMenu.h"
#include "widgets/controls/ParameterPopup.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvik {

PKnob::PKnob(wxWindow* parent, wxWindowID id, const wxSize& size, int value)
    : wxPanel(parent, id, wxDefaultPosition, size, wxBORDER_NONE | wxWANTS_CHARS)
    , value_(std::clamp(value, 0, 255))
{
    SetMinSize(size);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PKnob::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &PKnob::onMouse, this);
    Bind(wxEVT_LEFT_UP, &PKnob::onMouse, this);
    Bind(wxEVT_MOTION, &PKnob::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &PKnob::onCaptureLost, this);
    Bind(wxEVT_CONTEXT_MENU, &PKnob::onContextMenu, this);
    Bind(wxEVT_MENU, &PKnob::onMenuCommand, this, ParameterMenu::ResetToDefault, ParameterMenu::ChangeValue);
}

void PKnob::SetValue(int value)
{
    value_ = std::clamp(value, 0, 255);
    Refresh(false);
}

void PKnob::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    const wxSize size = GetClientSize();
    const double d = std::min(size.x, size.y) - 2.0;
    const double r = d / 2.0;
    const double cx = size.x / 2.0;
    const double cy = size.y / 2.0;
    gc->SetPen(wxPen(wxColour(70, 70, 70)));
    gc->SetBrush(wxBrush(wxColour(200, 200, 200)));
    gc->DrawEllipse(cx - r, cy - r, d, d);
    // 0 at seven o'clock, 255 at five o'clock, clockwise.
    const double angle = (135.0 + 270.0 * value_ / 255.0) * M_PI / 180.0;
    gc->SetPen(wxPen(wxColour(20, 20, 20), 2));
    gc->StrokeLine(cx, cy, cx + std::cos(angle) * (r - 2.0), cy + std::sin(angle) * (r - 2.0));
    repaintRequested = false;
}

void PKnob::onMouse(wxMouseEvent& event)
{
    if (event.LeftDown()) {
        dragStartY_ = event.GetY();
        dragStartValue_ = value_;
        CaptureMouse();
    } else if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
    } else if (event.Dragging() && HasCapture()) {
        const int next = std::clamp(dragStartValue_ + (dragStartY_ - event.GetY()), 0, 255);
        if (next != value_) {
            SetValue(next);
            wxCommandEvent changed(wxEVT_SLIDER, GetId());
            changed.SetInt(value_);
            changed.SetEventObject(this);
            ProcessWindowEvent(changed);
        }
    }
}

void PKnob::onCaptureLost(wxMouseCaptureLostEvent&) {}

void PKnob::onContextMenu(wxContextMenuEvent&)
{
    ParameterPopup::show(this, ParameterPopup::items(this, listener, true));
}

void PKnob::onMenuCommand(wxCommandEvent& event)
{
    double position = ParameterMenu::kNoValue;
    if (listener && ParameterMenu::run(event.GetId(), listener, GetId(), position) &&
        position != ParameterMenu::kNoValue)
        SetValue(static_cast<int>(position * 255.0));
}

} // namespace tarvik
