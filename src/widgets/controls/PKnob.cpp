/*
 * Draws a ring-shaped knob and turns mouse drags and wheel steps into an integer value between
 * minimum and maximum. User input clamps the value and, when it changed, repaints and calls
 * sendChange, which reports it as a slider event. SetValue repaints without an event, so an owner
 * can write a value back without starting a loop. Small helpers hold the arithmetic for steps and
 * angles, and onPaint derives the picture from the current value.
 */
#include "widgets/controls/PKnob.h"

#include "widgets/WindowHelpers.h"
#include "widgets/controls/parameter/ParameterMenu.h"
#include "widgets/controls/parameter/ParameterPopup.h"
#include "widgets/skin/Skin.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvik {

namespace {

constexpr double kDegrees = M_PI / 180.0;
constexpr int kBodyTop = 17;
constexpr int kBodyBottom = 18;

// The ring segment between radii r and R from angle a to angle b (degrees,
// clockwise on screen), closed by its two radial edges.
wxGraphicsPath segment(wxGraphicsContext& gc, double c, double r, double R, double a, double b)
{
    // The outer arc runs from a to b and the inner one back in the opposite direction, so the
    // outline encloses just the band. With a equal to b the arcs are left out and a single radial
    // line remains.
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(c + r * std::cos(a * kDegrees), c + r * std::sin(a * kDegrees));
    path.AddLineToPoint(c + R * std::cos(a * kDegrees), c + R * std::sin(a * kDegrees));
    if (b != a)
        path.AddArc(c, c, R, a * kDegrees, b * kDegrees, true);
    path.AddLineToPoint(c + r * std::cos(b * kDegrees), c + r * std::sin(b * kDegrees));
    if (b != a)
        path.AddArc(c, c, r, b * kDegrees, a * kDegrees, false);
    path.CloseSubpath();
    return path;
}

} // namespace

PKnob::PKnob(wxWindow* parent, wxWindowID id, const wxSize& size, int initial)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
    , width(size.x)
    , height(size.y)
    , value(initial)
    , gradientStart(128, 128, 128)
    , gradientEnd(200, 200, 200)
{
    SetSize(size);
    SetMinSize(size);
    if (Skin* skin = Skin::instance()) {
        gradientStart = skin->getColour(kBodyTop);
        gradientEnd = skin->getColour(kBodyBottom);
    }
    applySkinBackground(this);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &PKnob::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &PKnob::onMouse, this);
    Bind(wxEVT_LEFT_UP, &PKnob::onMouse, this);
    Bind(wxEVT_MOTION, &PKnob::onMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &PKnob::onWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &PKnob::onCaptureLost, this);
    Bind(wxEVT_CONTEXT_MENU, &PKnob::onContextMenu, this);
    Bind(wxEVT_MENU, &PKnob::onMenuCommand, this, ParameterMenu::ResetToDefault, ParameterMenu::ChangeValue);
}

void PKnob::SetValue(int newValue)
{
    value = newValue;
    Refresh(false);
}

bool PKnob::Enable(bool enable)
{
    const bool changed = wxPanel::Enable(enable);
    enabled = enable;
    // Disabling in the middle of a drag must give the mouse back; ReleaseMouse may be called only
    // while the capture is held.
    if (!enable && HasCapture())
        ReleaseMouse();
    Refresh(false);
    return changed;
}

// Compares with the previous mouse position, and vertical movement wins: sideways counts when y is
// unchanged and x moved by more than 2. From (10, 20), a move to (13, 20) gives step, (12, 20)
// gives 0 and (13, 21) gives -step. The distance does not scale the step.
int PKnob::dragDelta(int lastX, int lastY, int x, int y, int step)
{
    if (y < lastY)
        return step;
    if (y > lastY)
        return -step;
    if (x > lastX + 2)
        return step;
    if (x < lastX - 2)
        return -step;
    return 0;
}

int PKnob::wheelDelta(int rotation, int wheelDeltaUnit, int step)
{
    if (wheelDeltaUnit == 0)
        return 0;
    // Integer division again counts whole wheel units: 60 of 120 gives 0, while 240 gives one
    // step, just like 120.
    const double q = (rotation / wheelDeltaUnit) * 0.1;
    return q > 0 ? step : q < 0 ? -step : 0;
}

float PKnob::valueAngle(int v, int lo, int hi)
{
    // A range of no width counts as 0, which avoids dividing by zero. For 0 to 100, 50 gives 270
    // degrees (the top), and 100 gives 420, wrapped to 60; the 60 degrees at the bottom stay open.
    const float d = hi != lo ? static_cast<float>(v - lo) / static_cast<float>(hi - lo) : 0.0f;
    float a = 120.0f + 300.0f * d;
    if (a > 360.0f)
        a -= 360.0f;
    return a;
}

bool PKnob::drawsFill(int v, int lo, int hi)
{
    const float d = hi != lo ? static_cast<float>(v - lo) / static_cast<float>(hi - lo) : 0.0f;
    // In a range of 0 to 100, a value of 1 draws no fill and 2 does.
    return d >= 0.015f;
}

void PKnob::sendChange()
{
    wxCommandEvent changed(wxEVT_SLIDER, GetId());
    changed.SetInt(value);
    changed.SetEventObject(this);
    GetEventHandler()->ProcessEvent(changed);
}

void PKnob::onMouse(wxMouseEvent& event)
{
    if (!enabled) {
        Refresh(false);
        return;
    }
    const int step = event.ShiftDown() ? 1 : 5;
    if (event.LeftDown()) {
        lastX = event.GetX();
        lastY = event.GetY();
        if (!HasCapture()) {
            CaptureMouse();
            SetFocus();
        }
    } else if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
    } else if (event.Dragging()) {
        const int before = value;
        const int next = std::clamp(value + dragDelta(lastX, lastY, event.GetX(), event.GetY(), step), minimum,
                                    maximum);
        // Stored on each move, even at a limit, so that turning back takes effect at once.
        lastX = event.GetX();
        lastY = event.GetY();
        value = next;
        // From 98 with a maximum of 100, a step of 5 ends at 100 and is reported; further upward
        // moves send nothing.
        if (next != before) {
            Refresh(false);
            sendChange();
        }
    }
}

void PKnob::onWheel(wxMouseEvent& event)
{
    if (!enabled) {
        Refresh(false);
        return;
    }
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
        return;
    const int step = event.ShiftDown() ? 1 : 5;
    const int before = value;
    value = std::clamp(value + wheelDelta(event.GetWheelRotation(), event.GetWheelDelta(), step), minimum, maximum);
    if (value != before) {
        sendChange();
        Refresh(false);
    }
}

void PKnob::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    repaintRequested = false;
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    // The smaller side sets the scale: 40 by 40 gives a centre of 20, an outer radius of 18 and an
    // inner one of 12.
    const float s = static_cast<float>(std::min(width, height));
    const double c = s * 0.5f;
    const double R = s * 0.45f;
    const double r = s * 0.3f;
    double a = valueAngle(value, minimum, maximum);
    // The "on" part runs clockwise from 120 degrees: express its end past 120.
    double end = a < 120.0 ? a + 360.0 : a;
    if (drawsFill(value, minimum, maximum)) {
        wxGraphicsPath on = segment(*gc, c, r, R, 120.0, end);
        gc->SetBrush(gc->CreateLinearGradientBrush(c - R, c + R, c + R, c + R, gradientStart, gradientEnd));
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->FillPath(on);
    }
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->SetPen(wxPen(*wxBLACK, 1));
    // The two outlines share the edge at end, and 420 is 60 degrees one full turn later. At the
    // minimum the first shrinks to a line at 120, at the maximum the second to one at 420.
    gc->StrokePath(segment(*gc, c, r, R, 120.0, end));
    gc->StrokePath(segment(*gc, c, r, R, end, 420.0));
}

// The toolkit asserts when a window that captured the mouse leaves this event unhandled. Nothing
// needs resetting, since the next press stores a new position.
void PKnob::onCaptureLost(wxMouseCaptureLostEvent&) {}

void PKnob::onContextMenu(wxContextMenuEvent&)
{
    constexpr auto ids = ParameterPopup::Ids::Slider;
    ParameterPopup::show(this, ParameterPopup::items(this, listener, ids), ids);
}

void PKnob::onMenuCommand(wxCommandEvent& event)
{
    // The owner shows the new value when it writes it back.
    double position = ParameterMenu::kNoValue;
    if (listener)
        ParameterMenu::run(ParameterMenu::commandOfSliderId(event.GetId()), listener, GetId(), position);
}

} // namespace tarvik
