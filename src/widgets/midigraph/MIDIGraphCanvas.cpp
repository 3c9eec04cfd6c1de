/*
 * Draws the values of a run of module parameters as a line graph and lets the user redraw it with
 * the mouse or fill in a ramp from a dialog. The points array caches the y pixel of each
 * parameter, so it has to be recomputed when the canvas is resized. Drags and ramps both end in
 * setParameter, which updates the cached point, stores the value and commits it. lastIndex and
 * lastValue carry a stroke from one mouse event to the next.
 */
#include "widgets/midigraph/MIDIGraphCanvas.h"

#include "model/context/GUIContainer.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/GuiFonts.h"
#include "widgets/Translate.h"
#include "widgets/WindowHelpers.h"
#include "widgets/midigraph/MIDIGraphParamsDialog.h"

#include <wx/dcclient.h>

namespace tarvik {

wxBEGIN_EVENT_TABLE(MIDIGraphCanvas, wxPanel)
    EVT_PAINT(MIDIGraphCanvas::onPaint)
    EVT_MOUSE_EVENTS(MIDIGraphCanvas::onMouse)
    EVT_SIZE(MIDIGraphCanvas::onSize)
    EVT_MOUSE_CAPTURE_LOST(MIDIGraphCanvas::onCaptureLost)
wxEND_EVENT_TABLE()

MIDIGraphCanvas::MIDIGraphCanvas(wxWindow* parent, Nodlet& remapper, ContainedGUI& owner)
    : wxPanel(parent, wxID_ANY, wxPoint(0, 0), wxSize(MIDIGraphMaths::kMinWidth, MIDIGraphMaths::kMinHeight), 0,
              "panel"),
      points(new float[MIDIGraphMaths::kPoints]),
      module(remapper),
      panel(owner),
      pointLabel(tr("Point"))
{
    applySkinBackground(this);
    SetMinSize(wxSize(MIDIGraphMaths::kMinWidth, MIDIGraphMaths::kMinHeight));
    // updatePoint scales into plot_, so the plot must be set first. The left margin of 0 is
    // provisional until the first paint measures the font.
    plot_ = MIDIGraphMaths::plotFor(MIDIGraphMaths::kMinWidth, MIDIGraphMaths::kMinHeight, 0);
    for (int i = 0; i < MIDIGraphMaths::kPoints; ++i)
        updatePoint(i);
}

MIDIGraphCanvas::~MIDIGraphCanvas()
{
    // wxWidgets requires a window to give up the mouse capture before it is destroyed.
    if (HasCapture())
        ReleaseMouse();
}

void MIDIGraphCanvas::updatePoint(int i)
{
    if (i < 0 || i >= MIDIGraphMaths::kPoints)
        return;
    const Parameter* p = module.getParameter(i);
    points[static_cast<size_t>(i)] = MIDIGraphMaths::pointY(p ? p->getNormalizedValue() : 0.0, plot_);
}

void MIDIGraphCanvas::onSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    // The margin found by the last paint is kept, because no device context with the label font is
    // at hand here.
    plot_ = MIDIGraphMaths::plotFor(size.x, size.y, plot_.leftMargin);
    for (int i = 0; i < MIDIGraphMaths::kPoints; ++i)
        updatePoint(i);
    Refresh();
    event.Skip();
}

void MIDIGraphCanvas::onPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GuiFonts::smallSystemFont());
    dc.SetTextForeground(*wxBLACK);
    const int ch = dc.GetCharHeight();
    const int cw = dc.GetCharWidth();
    // The margin is seven character widths of the label font, for example 42 pixels at a width of
    // 6. The x positions are computed from plot_ further down, so a new margin already counts in
    // this paint.
    if (7 * cw != plot_.leftMargin) {
        const wxSize size = GetClientSize();
        plot_ = MIDIGraphMaths::plotFor(size.x, size.y, 7 * cw);
    }
    const int left = plot_.leftMargin;
    const int below = plot_.bottom + 30;
    dc.DrawText(wxString::Format("%d -", static_cast<int>(labelMinimum)), 0, MIDIGraphMaths::kTop - ch / 2 + plot_.height);
    dc.DrawText(wxString::Format("%d -", static_cast<int>(labelMaximum)), 0, MIDIGraphMaths::kTop - ch / 2);
    dc.DrawText("|", static_cast<int>(left - 0.1 * cw), below - 2 * ch);
    dc.DrawText("0", static_cast<int>(left - 0.25 * cw), below - ch);
    dc.DrawText("|", static_cast<int>(plot_.width + left - 0.1 * cw), below - 2 * ch);
    // Stepping back 1.5 character widths roughly centres the three digits under the right end of
    // the plot.
    dc.DrawText("127", static_cast<int>(plot_.width + left - 1.5 * cw), below - ch);

    dc.DrawPoint(left, static_cast<int>(points[0]));
    for (int i = 0; i + 1 < MIDIGraphMaths::kPoints; ++i)
        dc.DrawLine(MIDIGraphMaths::pointX(i, plot_), static_cast<int>(points[static_cast<size_t>(i)]),
                    MIDIGraphMaths::pointX(i + 1, plot_), static_cast<int>(points[static_cast<size_t>(i + 1)]));
    event.Skip();
}

void MIDIGraphCanvas::showStatus(const std::string& text)
{
    if (statusWindow)
        statusWindow->setStatusText(text);
}

void MIDIGraphCanvas::setParameter(int i, int value)
{
    Parameter* p = module.getParameter(i);
    if (!p)
        return;
    // The index goes straight into points, so i must lie in 0 .. kPoints-1. Nothing is repainted
    // here; callers refresh once after their last point.
    points[static_cast<size_t>(i)] = MIDIGraphMaths::valueY(value, valueMinimum, valueMaximum, plot_);
    module.setParameterInt(p, value);
    panel.commitParameter(&module, p);
}

void MIDIGraphCanvas::onMouse(wxMouseEvent& event)
{
    if (event.LeftDClick())
        runSettings();
    // The capture keeps drag events coming when the pointer leaves the canvas. The HasCapture
    // checks keep capture and release paired.
    if (event.LeftDown() && !HasCapture())
        CaptureMouse();
    else if (event.LeftUp() && HasCapture())
        ReleaseMouse();

    const int column = MIDIGraphMaths::columnAt(event.GetX(), plot_);
    const int y = event.GetY();
    // Moving() is true only while no button is held, so hovering shows a value without changing
    // it.
    if (event.Moving()) {
        if (column >= 0 && y >= MIDIGraphMaths::kTop && y <= plot_.bottom) {
            std::string value;
            if (Parameter* p = module.getParameter(column))
                module.formatValue(p, value);
            showStatus(MIDIGraphMaths::statusText(pointLabel, column, value));
        }
    } else if (event.Dragging() && HasCapture() && column >= 0) {
        // The same height is read on two scales: the label range for the status text and the value
        // range for what the parameter stores.
        const int label = MIDIGraphMaths::valueAt(y, labelMinimum, labelMaximum, plot_);
        showStatus(MIDIGraphMaths::statusText(pointLabel, column, std::to_string(label)));
        const int value = MIDIGraphMaths::valueAt(y, valueMinimum, valueMaximum, plot_);
        // A fast drag can jump over columns between two events, so the previous sample is passed
        // along to fill the gap. The current column is set separately afterwards.
        for (const auto& [i, v] : MIDIGraphMaths::strokeFill(lastIndex, lastValue, column, value))
            setParameter(i, v);
        setParameter(column, value);
        lastIndex = column;
        lastValue = value;
        Refresh();
    }
    // Forgetting the last sample keeps the next stroke from being joined to the end of this one.
    if (event.LeftUp()) {
        lastIndex = -1;
        lastValue = -1;
    }
}

// The capture is already gone when this event arrives, so there is nothing to release and only the
// stroke is ended.
void MIDIGraphCanvas::onCaptureLost(wxMouseCaptureLostEvent&)
{
    lastIndex = -1;
    lastValue = -1;
}

void MIDIGraphCanvas::runSettings()
{
    // The capture must go before the modal dialog opens, or the canvas would keep receiving the
    // mouse input meant for it.
    if (HasCapture())
        ReleaseMouse();
    lastIndex = -1;
    lastValue = -1;
    MIDIGraphParamsDialog dialog(this);
    if (dialog.ShowModal() != MIDIGraphParamsDialog::kOkId)
        return;
    applyRamp(dialog.startPoint, dialog.startValue, dialog.endPoint, dialog.endValue,
              static_cast<MIDIGraphMaths::Ramp>(dialog.function));
}

void MIDIGraphCanvas::applyRamp(int start, int startValue, int end, int endValue, MIDIGraphMaths::Ramp function)
{
    // Each point of the ramp is stored and committed on its own, then the graph is repainted once.
    for (const auto& [i, v] : MIDIGraphMaths::ramp(start, startValue, end, endValue, function))
        setParameter(i, v);
    Refresh();
}

} // namespace tarvik
