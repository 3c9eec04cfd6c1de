#include "widgets/param/pads/XYCanvas.h"

#include "model/context/GUIContainer.h"
#include "model/parameters/Parameter.h"
#include "modules/param/pads/XY.h"
#include "widgets/WindowHelpers.h"
#include "widgets/param/pads/XYGUI.h"
#include "widgets/param/pads/XYPadGeometry.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

namespace tarvik {

XYCanvas::XYCanvas(XYGUI& panel, XY& module, GUIContainer* window)
    : wxPanel(&panel, wxID_ANY, wxPoint(0, 0), wxSize(XYPadGeometry::kCanvas, XYPadGeometry::kCanvas),
              wxBORDER_NONE, "panel"),
      module_(module), window_(window), panel_(panel)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    applySkinBackground(this);
    // Room for the whole cursor glyph at the pad's far corner too.
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const wxSize glyph = GetTextExtent("+");
    const wxSize size(std::max(XYPadGeometry::kCanvas, XYPadGeometry::kPad + glyph.GetWidth() + 2),
                      std::max(XYPadGeometry::kCanvas, XYPadGeometry::kPad + glyph.GetHeight() + 2));
    SetSize(size);
    SetMinSize(size);
    originAtBottom_ = module_.originAtBottom();
    placeFromParameters();
    Bind(wxEVT_PAINT, &XYCanvas::onPaint, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION})
        Bind(type, &XYCanvas::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &XYCanvas::onCaptureLost, this);
}

XYCanvas::~XYCanvas()
{
    if (HasCapture())
        ReleaseMouse();
}

void XYCanvas::placeFromParameters()
{
    px_ = XYPadGeometry::pixelX(module_.parameterX());
    py_ = XYPadGeometry::pixelY(module_.parameterY(), originAtBottom_);
}

void XYCanvas::showStatus()
{
    if (window_)
        window_->setStatusText(XYPadGeometry::statusText(XYPadGeometry::valueX(px_),
                                                         XYPadGeometry::valueY(py_, originAtBottom_)));
}

void XYCanvas::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    charHeight_ = dc.GetCharHeight();
    charWidth_ = dc.GetCharWidth();
    dc.SetPen(wxPen(wxColour(90, 90, 90)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, XYPadGeometry::kPad + charWidth_, XYPadGeometry::kPad + charHeight_);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText("+", px_, py_);
}

void XYCanvas::placeAt(int x, int y)
{
    px_ = XYPadGeometry::clampPixel(x);
    py_ = XYPadGeometry::clampPixel(y);
    Parameter* xp = module_.getParameter(XY::X);
    Parameter* yp = module_.getParameter(XY::Y);
    module_.setParameterDouble(xp, XYPadGeometry::valueX(px_));
    panel_.commitParameter(&module_, xp);
    module_.setParameterDouble(yp, XYPadGeometry::valueY(py_, originAtBottom_));
    panel_.commitParameter(&module_, yp);
    showStatus();
    Refresh();
}

void XYCanvas::onMouse(wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    const bool onCursor = XYPadGeometry::onCursor(px_, py_, charWidth_, charHeight_, at.x, at.y);
    if (event.LeftDown()) {
        if (!HasCapture())
            CaptureMouse();
        dragging_ = true;
        if (!onCursor)
            placeAt(at.x, at.y);
    } else if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        dragging_ = false;
    } else if (event.Dragging() && HasCapture()) {
        if (onCursor)
            dragging_ = true;
        if (dragging_)
            placeAt(at.x, at.y);
    }
}

void XYCanvas::onCaptureLost(wxMouseCaptureLostEvent&)
{
    dragging_ = false;
}

} // namespace tarvik
