/*
 * Draws a table of parameters as a curve, one pixel column per point, and lets the user redraw it
 * with the mouse. updatePoint turns a parameter into a pixel height in positions; a drag goes the
 * other way through setPoint, which sets the parameter from the height. Both directions depend on
 * plotH, and the mouse code also on x0, the left edge of the plot; onPaint keeps the two up to
 * date. A double click opens a dialog whose ramp the owning panel applies.
 */
#include "widgets/graphs/BaseGraphCanvas.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/graphs/GraphGUI.h"
#include "widgets/graphs/GraphGUIParamsDialog.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarvik {

BaseGraphCanvas::BaseGraphCanvas(GraphGUI* owner, Nodlet& lookupTable, GUIContainer* moduleWindow, int pointCount)
    : module(lookupTable), container(moduleWindow), panel(owner), count(pointCount)
{
    Create(owner, wxID_ANY, wxDefaultPosition, wxSize(572, 20), wxTAB_TRAVERSAL | wxNO_BORDER | wxHSCROLL, "panel");
    // wxAutoBufferedPaintDC in onPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(572, 300));
    // Must come before updateAllPoints, which writes into positions by index.
    positions.resize(static_cast<size_t>(count));
    ShowScrollbars(wxSHOW_SB_ALWAYS, wxSHOW_SB_NEVER);
    // Scroll units are 10 pixels: 512 points give 592 / 10 = 59 units, the 80 being room beside
    // the curve.
    SetScrollbars(10, 0, (count + 80) / 10, 0);
    updateAllPoints();
    Bind(wxEVT_PAINT, &BaseGraphCanvas::onPaint, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK})
        Bind(type, &BaseGraphCanvas::onMouse, this);
    // wxWidgets requires a window that captures the mouse to handle the loss of the capture, even
    // if there is nothing to do.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

void BaseGraphCanvas::updatePoint(int index)
{
    if (index < 0 || index >= count)
        return;
    Parameter* p = module.getParameter(index);
    double n = p ? p->getNormalizedValue() : 0.5;
    // The plot runs from y = 20 at the top (1) down to 20 + plotH (0): with plotH 200 a normalized
    // 0.75 lies at 70. A missing parameter is drawn at mid-height.
    positions[static_cast<size_t>(index)] = static_cast<float>(20 + plotH * (1 - n));
}

void BaseGraphCanvas::updateAllPoints()
{
    for (int i = 0; i < count; ++i)
        updatePoint(i);
}

double BaseGraphCanvas::valueAt(double y) const
{
    // Reads a height back as a value: with plotH 200, y = 70 gives 1 - 50 / 200, three quarters of
    // the way from valueMin to valueMax.
    return valueMin + (valueMax - valueMin) * (1 - (y - 20) / plotH);
}

void BaseGraphCanvas::status(const std::string& text)
{
    panel->setStatus(text.substr(0, 63));
}

void BaseGraphCanvas::setPoint(int index, float position)
{
    // The index is not checked here, so callers must keep it within 0 to count - 1.
    positions[static_cast<size_t>(index)] = position;
    Parameter* p = module.getParameter(index);
    module.setParameterFloat(p, static_cast<float>(valueAt(position)));
    panel->announce(p);
}

void BaseGraphCanvas::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // Shifts the origin by the scroll position, so drawing uses the same unscrolled coordinates as
    // onMouse.
    DoPrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetFont(*wxSWISS_FONT);
    canvasHeight = GetClientSize().y;
    // Keeps 20 pixels above the plot and 60 below it for the scale. At least 1, because plotH is a
    // divisor when heights are turned into values.
    int s = std::max(1, canvasHeight - 80);
    if (s != plotH) {
        plotH = s;
        // The stored heights belong to the old plot height, so they are worked out again from the
        // parameters.
        updateAllPoints();
    }
    int cw = dc.GetCharWidth();
    int ch = dc.GetCharHeight();
    float r = labelMax - labelMin;
    // The plot starts right of the widest value label, so no label is drawn over.
    char widest[48];
    std::snprintf(widest, sizeof widest, "%f -", labelMin);
    x0 = std::max(7 * dc.GetTextExtent("g").x, dc.GetTextExtent(widest).x + cw);
    const double fractions[] = {0, 0.25, 0.5, 0.75, 1};
    for (double f : fractions) {
        char text[48];
        std::snprintf(text, sizeof text, "%f -", labelMin + r * f);
        dc.DrawText(text, 0, static_cast<int>(20 + (1 - f) * plotH - ch / 2.0));
    }
    dc.DrawText("|", static_cast<int>(x0 - 0.1 * cw), plotH + 50 - 2 * ch);
    dc.DrawText("0", static_cast<int>(x0 - 0.25 * cw), plotH + 50 - ch);
    if (count >= 64) {
        // One mark for each full 64 points, spread evenly: 256 points are marked at 64, 128, 192
        // and 256, while 100 points get a single mark at 100.
        int k = count / 64;
        for (int j = 1; j <= k; ++j) {
            double x = x0 + static_cast<double>(j) * count / k;
            wxString label = wxString::Format("%d", static_cast<int>(j * count * (1.0 / k)));
            dc.DrawText("|", static_cast<int>(x - 0.1 * cw), plotH + 50 - 2 * ch);
            dc.DrawText(label, static_cast<int>(x - 0.5 * label.length() * cw), plotH + 50 - ch);
        }
    }
    dc.DrawLine(x0, 20 + plotH / 2, x0 + count, 20 + plotH / 2);
    // Needs at least one point. It is drawn by itself because a table of one has no line segment.
    dc.DrawPoint(x0, static_cast<int>(positions[0]));
    for (int i = 1; i < count; ++i)
        dc.DrawLine(x0 + i - 1, static_cast<int>(positions[static_cast<size_t>(i - 1)]), x0 + i,
                    static_cast<int>(positions[static_cast<size_t>(i)]));
}

void BaseGraphCanvas::openSettings()
{
    GraphGUIParamsDialog dialog(this, count);
    if (dialog.ShowModal() != 5100)
        return;
    panel->applyRamp(dialog.startIndex, dialog.endIndex, dialog.startValue, dialog.endValue,
                     static_cast<int>(dialog.function));
}

void BaseGraphCanvas::onMouse(wxMouseEvent& event)
{
    wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    int x = at.x, y = at.y;
    if (event.LeftDClick()) {
        openSettings();
        return;
    }
    if (event.LeftDown()) {
        if (!HasCapture())
            CaptureMouse();
        return;
    }
    if (event.LeftUp()) {
        // The button can come up without a capture, as after a double click, and releasing one
        // that is not held is an error in wxWidgets.
        if (HasCapture())
            ReleaseMouse();
        // -1 means no previous point, so the next stroke is not joined to this one.
        previousX = previousY = -1;
        return;
    }
    // Without a captured drag the mouse only shows the value of the point under it and changes
    // nothing.
    if (!event.Dragging() || !HasCapture()) {
        int i = x - x0;
        if (y >= 20 && y <= plotH + 20 && i >= 0 && i < count) {
            std::string text;
            module.formatValue(module.getParameter(i), text);
            char line[64];
            std::snprintf(line, sizeof line, "%s %d: %s", _("Point").utf8_str().data(), i, text.c_str());
            status(line);
        }
        return;
    }
    int i = x - x0;
    // Leaves the previous point as it was, so a stroke that comes back into the table is joined to
    // where it left.
    if (i < 0 || i >= count)
        return;
    // Dragging above or below the plot sets the point to the end of the range.
    int k = std::clamp(y, 20, plotH + 20);
    char line[64];
    std::snprintf(line, sizeof line, "%s %d : %f", _("Point").utf8_str().data(), i,
                  labelMin + (labelMax - labelMin) * (1 - (k - 20.0) / plotH));
    status(line);
    positions[static_cast<size_t>(i)] = static_cast<float>(k);
    if (previousX >= 0) {
        int ip = previousX - x0;
        // The gap of a fast stroke is filled with a whole-pixel slope.
        if (x - previousX >= 2 && ip + 1 < i) {
            // Integer division drops the fraction: from height 50 to 61 over 4 columns the slope
            // is 2, so the points between get 52, 54 and 56, and the last one its own 61.
            int m = (k - previousY) / (x - previousX);
            for (int j = std::max(ip + 1, 0); j < i; ++j)
                setPoint(j, static_cast<float>(std::clamp(previousY + (j - ip) * m, 20, plotH + 20)));
        } else if (previousX - x >= 2 && i + 1 < ip) {
            // A leftward stroke is counted from the new point, which is now the left end of the
            // gap.
            int m = (previousY - k) / (previousX - x);
            for (int j = i + 1; j < std::min(ip, count); ++j)
                setPoint(j, static_cast<float>(std::clamp(k + (j - i) * m, 20, plotH + 20)));
        }
    }
    setPoint(i, static_cast<float>(k));
    previousX = x;
    previousY = k;
    // No erase is needed, since onPaint clears the whole buffer itself.
    Refresh(false);
}

} // namespace tarvik
