#include "widgets/param/pads/VariablesMultiCanvas.h"

#include "model/context/GUIContainer.h"
#include "model/parameters/Parameter.h"
#include "modules/param/pads/VariablesMulti.h"
#include "util/StringTools.h"
#include "widgets/WindowHelpers.h"
#include "widgets/dialogs/SelectedDoubleEntryDialog.h"
#include "widgets/param/pads/VariablesMultiGUI.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdio>

namespace tarvik {

VariablesMultiCanvas::VariablesMultiCanvas(VariablesMultiGUI& panel, VariablesMulti& module, GUIContainer* window)
    : wxScrolledWindow(&panel, wxID_ANY, wxPoint(0, 0), wxSize(500, 300), wxHSCROLL | wxBORDER_NONE, "panel"),
      count_(module.count()), module_(module), window_(window), panel_(panel)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    applySkinBackground(this);
    SetScrollbars(10, 0, MultiValueScale::contentWidth(count_) / 10, 0);
    ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_NEVER);
    readParameters();
    Bind(wxEVT_PAINT, &VariablesMultiCanvas::onPaint, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MOTION})
        Bind(type, &VariablesMultiCanvas::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &VariablesMultiCanvas::onCaptureLost, this);
}

VariablesMultiCanvas::~VariablesMultiCanvas()
{
    if (HasCapture())
        ReleaseMouse();
}

void VariablesMultiCanvas::readParameters()
{
    std::vector<double> minima(count_), maxima(count_), shown(count_);
    for (unsigned i = 0; i < count_; ++i) {
        const Parameter* p = module_.getParameter(static_cast<int>(i));
        minima[i] = p ? p->getUserMin() : 0.0;
        maxima[i] = p ? p->getUserMax() : 1.0;
        double v = 0.0;
        if (p)
            p->getValue(v);
        shown[i] = v;
    }
    const MultiValueScale scale = MultiValueScale::of(minima, maxima);
    const bool changed = shown != shown_ || scale.minimum != scale_.minimum || scale.maximum != scale_.maximum;
    userMinima_ = std::move(minima);
    userMaxima_ = std::move(maxima);
    shown_ = std::move(shown);
    scale_ = scale;
    if (changed)
        Refresh();
}

std::string VariablesMultiCanvas::statusFor(unsigned i) const
{
    std::string text;
    if (Parameter* p = module_.getParameter(static_cast<int>(i)))
        module_.formatValue(p, text);
    char line[64];
    std::snprintf(line, sizeof line, "%s %d : %s", "Value", static_cast<int>(i), text.c_str());
    return line;
}

void VariablesMultiCanvas::setValue(unsigned i, double v)
{
    if (i >= count_)
        return;
    v = std::clamp(v, userMinima_[i], userMaxima_[i]);
    shown_[i] = v;
    Parameter* p = module_.getParameter(static_cast<int>(i));
    module_.setParameterDouble(p, v);
    panel_.commitParameter(&module_, p);
    if (window_) {
        char line[64];
        std::snprintf(line, sizeof line, "%s %d : %f", "Value", static_cast<int>(i), v);
        window_->setStatusText(line);
    }
    Refresh();
}

void VariablesMultiCanvas::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DoPrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Smaller());
    dc.SetTextForeground(*wxBLACK);
    height_ = GetClientSize().GetHeight();
    const int ch = dc.GetCharHeight();
    for (const auto& [y, text] : scale_.scaleTexts(height_, ch))
        dc.DrawText(wxString::FromUTF8(text), 0, y);
    for (unsigned i = 0; i < count_; ++i) {
        const int y = scale_.yOf(shown_[i], height_);
        dc.DrawLine(MultiValueScale::lineStart(i), y, MultiValueScale::lineStart(i) + 20, y);
    }
}

void VariablesMultiCanvas::onMouse(wxMouseEvent& event)
{
    int x = 0, y = 0;
    CalcUnscrolledPosition(event.GetX(), event.GetY(), &x, &y);
    const int index = MultiValueScale::indexAt(x, count_);
    if (event.LeftDown()) {
        if (!HasCapture())
            CaptureMouse();
        return;
    }
    if (event.LeftUp()) {
        if (HasCapture())
            ReleaseMouse();
        return;
    }
    if (index < 0)
        return;
    const unsigned i = static_cast<unsigned>(index);
    if (event.LeftDClick()) {
        Parameter* p = module_.getParameter(index);
        if (!p)
            return;
        SelectedDoubleEntryDialog dialog(wxString::FromUTF8(p->getName()), "Change value", module_.value(i));
        if (dialog.ShowModal() != wxID_OK)
            return;
        const double v = dialog.number;
        if (v != module_.value(i) && p->getUserMin() <= v && v <= p->getUserMax())
            setValue(i, v);
        return;
    }
    if (event.Moving() && window_) {
        window_->setStatusText(statusFor(i));
        return;
    }
    if (event.Dragging() && HasCapture())
        setValue(i, scale_.valueAt(event.GetY(), height_));
}

void VariablesMultiCanvas::onCaptureLost(wxMouseCaptureLostEvent&) {}

} // namespace tarvik
