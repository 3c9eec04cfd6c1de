/*
 * Paints a table of normalized values as a curve and lets a mouse stroke redraw it. updatePoint
 * copies a parameter into values, the array the painting reads, while setPoint writes a drawn
 * value back to the parameter and has the panel announce it. onPaint records the canvas height
 * that onMouse uses to turn a position into a value. previousX and previousY carry the last drawn
 * position from one mouse event to the next.
 */
#include "widgets/graphs/BaseGraphCanvas2.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/graphs/GraphGUI2.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace {
constexpr int Left = 40;
}

BaseGraphCanvas2::BaseGraphCanvas2(GraphGUI2* owner, Nodlet& firTable, int pointCount)
    : module(firTable), panel(owner), count(pointCount)
{
    Create(owner, wxID_ANY, wxDefaultPosition, wxSize(580, 400), wxTAB_TRAVERSAL | wxNO_BORDER | wxHSCROLL, "panel");
    // wxAutoBufferedPaintDC in onPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(580, 300));
    values.resize(static_cast<size_t>(count));
    ShowScrollbars(wxSHOW_SB_ALWAYS, wxSHOW_SB_NEVER);
    // Scrolls in units of 10 pixels: 512 points give (512 + 80) / 10 = 59 units, 590 pixels, and
    // the last point sits at x = 40 + 511 = 551.
    SetScrollbars(10, 0, (count + 80) / 10, 0);
    for (int i = 0; i < count; ++i)
        updatePoint(i);
    Bind(wxEVT_PAINT, &BaseGraphCanvas2::onPaint, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION})
        Bind(type, &BaseGraphCanvas2::onMouse, this);
    // wxWidgets asserts when a window that captures the mouse leaves this event unhandled.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

void BaseGraphCanvas2::updatePoint(int index)
{
    if (index < 0 || index >= count)
        return;
    Parameter* p = module.getParameter(index);
    // A point without a parameter lies on the middle line, labelled 0.0. Nothing is repainted
    // here; the caller refreshes once after a batch.
    values[static_cast<size_t>(index)] = p ? p->getNormalizedValue() : 0.5;
}

void BaseGraphCanvas2::setPoint(int index, double normalized)
{
    values[static_cast<size_t>(index)] = normalized;
    Parameter* p = module.getParameter(index);
    double value = 0;
    if (p && p->denormalize(value, normalized)) {
        module.setParameterDouble(p, value);
        panel->announce(p);
    }
}

void BaseGraphCanvas2::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // Shifts the origin by the scroll offset, so the code below draws in the unscrolled
    // coordinates onMouse also uses.
    DoPrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetFont(*wxSWISS_FONT);
    // At least 1, because onMouse divides by it.
    height = std::max(1, GetClientSize().y);
    int ch = dc.GetCharHeight();
    dc.DrawText("1.0", 0, 0);
    dc.DrawText("0.5 -", 0, static_cast<int>(height * 0.25 - ch / 2.0));
    dc.DrawText("0.0 -", 0, (height - ch) / 2);
    dc.DrawText("-0.5 -", 0, static_cast<int>(height * 0.75 - ch / 2.0));
    dc.DrawText("-1.0 _", 0, height - ch);
    // The labels run from -1 to 1 but values from 0 to 1: at height 400 a value of 0.75 lands at y
    // = 100, beside the label 0.5.
    auto y = [&](int i) { return static_cast<int>(height - height * values[static_cast<size_t>(i)]); };
    dc.DrawPoint(Left, y(0));
    for (int i = 0; i + 1 < count; ++i)
        dc.DrawLine(Left + i, y(i), Left + i + 1, y(i + 1));
}

void BaseGraphCanvas2::onMouse(wxMouseEvent& event)
{
    wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    int x = at.x, yPos = at.y;
    if (event.LeftDown()) {
        if (!HasCapture())
            CaptureMouse();
        return;
    }
    if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        previousX = previousY = -1;
        return;
    }
    int i = x - Left;
    // Without a captured drag the mouse just reports the point under it and edits nothing.
    if (!event.Dragging() || !HasCapture()) {
        if (i >= 0 && i < count) {
            std::string text;
            module.formatValue(module.getParameter(i), text);
            char line[64];
            std::snprintf(line, sizeof line, "%s %d: %s", _("Point").utf8_str().data(), i, text.c_str());
            panel->setStatus(std::string(line).substr(0, 30));
        }
        return;
    }
    if (i < 0 || i >= count)
        return;
    int k = std::clamp(yPos, 0, height);
    double n = static_cast<double>(height - k) / height;
    char line[64];
    std::snprintf(line, sizeof line, "%s %d : %f", _("Point").utf8_str().data(), i, n);
    panel->setStatus(std::string(line).substr(0, 30));
    setPoint(i, n);
    // -1 marks a stroke with no drawn point yet, so there is no gap to fill.
    if (previousX >= 0) {
        int ip = previousX - Left;
        // The gap of a fast stroke starts from the previous, unclamped height.
        if (x - previousX >= 2 && ip + 1 < i) {
            // Whole pixels per point: from x = 100, y = 200 to x = 104, y = 180 the step is -20 /
            // 4 = -5, and the three skipped points get heights 195, 190 and 185.
            int m = (k - previousY) / (x - previousX);
            for (int j = std::max(ip + 1, 0); j < i; ++j)
                setPoint(j, static_cast<double>(height - std::clamp(previousY + (j - ip) * m, 0, height)) / height);
        } else if (previousX - x >= 2 && i + 1 < ip) {
            int m = (previousY - k) / (previousX - x);
            for (int j = i + 1; j < std::min(ip, count); ++j)
                setPoint(j, static_cast<double>(height - std::clamp(k + (j - i) * m, 0, height)) / height);
        }
    }
    previousX = x;
    previousY = yPos;
    Refresh(false);
}

} // namespace tarvik
