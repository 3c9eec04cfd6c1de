/*
 * Draws a module's per-bin curves and turns mouse events into pen strokes, readouts or drags. The
 * base class owns the paint and size handling and the geometry in model_; a derived canvas decides
 * which curves are drawn with which pens and what the mouse does. Pen motion goes through penStep,
 * which gets the module as well as the position, and a refresh then shows the result. Mouse
 * positions must pass through drawingPosition first, because the model works in unscrolled
 * coordinates.
 */
#include "widgets/spectral/SpectralCanvas.h"

#include "model/context/DSPInfo.h"
#include "model/context/GUIContainer.h"
#include "modules/spectral/graph/SpectralUsingGraph.h"
#include "modules/spectral/graph/SpectrumText.h"
#include "widgets/WindowHelpers.h"
#include "widgets/spectral/GraphDropTarget.h"

#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/settings.h>

#include <algorithm>

namespace tarvik {

namespace {

double nyquistOf(const SpectralUsingGraph& module)
{
    // Without DSP info the axis ends at 22050 Hz, half of 44100. The model gets this value once,
    // when the canvas is built.
    const DSPInfo* dsp = module.getDSPInfo();
    return dsp ? dsp->sampleRate / 2.0 : 22050.0;
}

} // namespace

BaseSpectralCanvas::BaseSpectralCanvas(wxWindow* parent, SpectralUsingGraph& module, int curves, int scaleMode)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 310), 0, "panel"),
      module_(module),
      model_(module.numBins(), nyquistOf(module), scaleMode, module.getDisplayMaximum(), module.getValueMaximum(),
             curves)
{
    applySkinBackground(this);
    // One scroll unit is 10 pixels, and the division drops the remainder: 1025 bins give 1105 / 10
    // = 110 units, 1100 pixels. The zeros leave out vertical scrolling.
    SetScrollbars(10, 0, (model_.numBins() + 80) / 10, 0);
    Bind(wxEVT_PAINT, &BaseSpectralCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, &BaseSpectralCanvas::OnSize, this);
    // OnMouseEvent is virtual, so binding the base member here still calls the derived canvas's
    // override.
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,
                             wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK,
                             wxEVT_MOTION, wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(type, &BaseSpectralCanvas::OnMouseEvent, this);
    // Another window took the mouse while the pen drew: the stroke ends.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { model_.penUp(); });
}

BaseSpectralCanvas::~BaseSpectralCanvas()
{
    // A window must not be destroyed while it holds the mouse capture, for instance in the middle
    // of a stroke.
    if (HasCapture())
        ReleaseMouse();
}

void BaseSpectralCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Shifts the origin by the scroll offset, so that everything below draws in the same
    // coordinates drawingPosition returns.
    DoPrepareDC(dc);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Smaller());
    const int ch = dc.GetCharHeight(), cw = dc.GetCharWidth();
    // The graph keeps a margin of the axis labels' width on both sides
    // (seven characters, more for the long labels of a large linear scale).
    int margin = 7 * cw;
    // Label widths are known only with the font of this DC. With cw = 6 the margin starts at 42,
    // and a label 50 pixels wide raises it to 50 + 3 = 53.
    for (const auto& label : model_.valueLabels(ch))
        margin = std::max(margin, dc.GetTextExtent(wxString::FromUTF8(label.text)).x + cw / 2);
    // The geometry is recomputed before anything is drawn, and the labels are asked for again
    // below, so labels and curves share the new margin. An unchanged margin skips this work.
    if (model_.leftMargin() != margin) {
        model_.setLeftMargin(margin);
        model_.resize(GetClientSize().x, GetClientSize().y);
    }
    for (const auto& label : model_.valueLabels(ch))
        dc.DrawText(wxString::FromUTF8(label.text), label.x, label.y);
    for (const auto& label : model_.frequencyLabels(cw, ch))
        dc.DrawText(wxString::FromUTF8(label.text), label.x, label.y);
    drawCurves(dc);
    ++paints_;
}

void BaseSpectralCanvas::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    model_.resize(size.x, size.y);
    Refresh(true);
    event.Skip();
}

// Joins neighbouring positions on the axis with straight lines. Heights are stored by bin, so each
// position is first mapped to its bin with binAtPosition. The curve needs at least one height, as
// heights[0] is read unconditionally; with a single bin only that point is drawn.
void BaseSpectralCanvas::drawCurve(wxDC& dc, int curve)
{
    const std::vector<float>& heights = model_.heights(curve);
    const int n = model_.numBins();
    dc.DrawPoint(model_.leftMargin(), model_.rowOfHeight(heights[0]));
    for (int i = 1; i < n; ++i)
        dc.DrawLine(model_.xOfPosition(i - 1), model_.rowOfHeight(heights[static_cast<size_t>(binAtPosition(i - 1))]),
                    model_.xOfPosition(i), model_.rowOfHeight(heights[static_cast<size_t>(binAtPosition(i))]));
}

wxPoint BaseSpectralCanvas::drawingPosition(const wxMouseEvent& event) const
{
    return CalcUnscrolledPosition(event.GetPosition());
}

void BaseSpectralCanvas::showStatus(const std::string& text)
{
    // An empty text leaves the previous status in place; longer ones are cut to 63 bytes.
    if (statusWindow_ && !text.empty())
        statusWindow_->setStatusText(text.substr(0, 63));
}

// Returns true when the event belonged to the pen, so that the caller can stop there. Pressing the
// button only captures the mouse; values change with the motion that follows, so a click without
// movement draws nothing. Requiring the capture keeps a drag that began in another window from
// drawing here.
bool BaseSpectralCanvas::penEvent(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        if (!HasCapture())
            CaptureMouse();
        return true;
    }
    if (type == wxEVT_LEFT_UP) {
        if (HasCapture())
            ReleaseMouse();
        // Ends the stroke, as losing the capture does.
        model_.penUp();
        return true;
    }
    if (type == wxEVT_MOTION && event.ButtonIsDown(wxMOUSE_BTN_ANY) && HasCapture()) {
        const wxPoint at = drawingPosition(event);
        showStatus(model_.penStep(module_, at.x, at.y));
        Refresh(false);
        return true;
    }
    return false;
}

GraphCanvas::GraphCanvas(wxWindow* parent, SpectralUsingGraph& module, int scaleMode)
    : BaseSpectralCanvas(parent, module, 1, scaleMode)
{
}

void GraphCanvas::OnMouseEvent(wxMouseEvent& event)
{
    if (penEvent(event))
        return;
    if (event.GetEventType() == wxEVT_MOTION && !event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        const wxPoint at = drawingPosition(event);
        showStatus(model_.readout(module_, at.x, at.y));
    }
}

void GraphCanvas::drawCurves(wxDC& dc)
{
    dc.SetPen(*wxBLACK_PEN);
    drawCurve(dc, 0);
}

EditorGraphCanvas::EditorGraphCanvas(wxWindow* parent, SpectralUsingGraph& module)
    : BaseSpectralCanvas(parent, module, 3, SpectralCanvasModel::Decibel)
{
}

void EditorGraphCanvas::OnMouseEvent(wxMouseEvent& event)
{
    penEvent(event);
}

void EditorGraphCanvas::drawCurves(wxDC& dc)
{
    // Later curves cover earlier ones where they meet, so curve 2 ends up on top.
    dc.SetPen(*wxBLACK_PEN);
    drawCurve(dc, 0);
    dc.SetPen(*wxWHITE_PEN);
    drawCurve(dc, 1);
    dc.SetPen(*wxGREY_PEN);
    drawCurve(dc, 2);
}

DisplayGraphCanvas::DisplayGraphCanvas(wxWindow* parent, SpectralUsingGraph& module, int curves,
                                       std::function<bool()> held)
    : BaseSpectralCanvas(parent, module, curves, SpectralCanvasModel::Decibel),
      held_(std::move(held)),
      pens_(static_cast<size_t>(curves), *wxBLACK_PEN)
{
}

void DisplayGraphCanvas::setCurvePen(int curve, const wxPen& pen)
{
    // A curve number out of range is ignored. Nothing is repainted here; the pen counts from the
    // next paint on.
    if (curve >= 0 && curve < static_cast<int>(pens_.size()))
        pens_[static_cast<size_t>(curve)] = pen;
}

std::string DisplayGraphCanvas::dragText() const
{
    return spectrumtext::format(module_, model_.numBins());
}

void DisplayGraphCanvas::OnMouseEvent(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Asked at each press, so a drag starts only while the spectrum is held. DoDragDrop returns
    // when the drag is over, which lets text, data and source live on the stack.
    if (type == wxEVT_LEFT_DOWN && held_ && held_()) {
        const std::string text = dragText();
        wxCustomDataObject data(GraphDropTarget::format());
        data.SetData(text.size(), text.data());
        wxDropSource source(data, this);
        source.DoDragDrop(wxDrag_AllowMove);
    } else if (type == wxEVT_MOTION && !event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        const wxPoint at = drawingPosition(event);
        showStatus(model_.readout(module_, at.x, at.y));
    }
}

void DisplayGraphCanvas::drawCurves(wxDC& dc)
{
    // pens_ and the model are both built from the same curve count, so each curve has a pen.
    for (int c = 0; c < model_.curveCount(); ++c) {
        dc.SetPen(pens_[static_cast<size_t>(c)]);
        drawCurve(dc, c);
    }
}

} // namespace tarvik
