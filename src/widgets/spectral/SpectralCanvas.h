#pragma once
#include "modules/spectral/graph/SpectralCanvasModel.h"

#include <wx/pen.h>
#include <wx/scrolwin.h>

#include <functional>
#include <string>
#include <vector>

namespace tarvik {

class GUIContainer;
class GraphDropTarget;
class SpectralUsingGraph;

// The drawing area of the graph-driven spectral modules' windows: the
// module's per-bin curves over a logarithmic frequency axis (geometry,
// scales and the pen in SpectralCanvasModel), scrolled horizontally when
// the window is narrower than the bins. The readouts go to the status line
// of statusWindow. GUI thread only.
class BaseSpectralCanvas : public wxScrolledWindow {
public:
    BaseSpectralCanvas(wxWindow* parent, SpectralUsingGraph& module, int curves, int scaleMode);
    ~BaseSpectralCanvas() override;

    SpectralCanvasModel& model() { return model_; }
    int binAtPosition(int position) const { return model_.binAtPosition(position); }
    void setStatusWindow(GUIContainer* window) { statusWindow_ = window; }
    // Paint events handled so far.
    int paints() const { return paints_; }
    // Mouse events as the toolkit delivers them (tests drive them too).
    virtual void OnMouseEvent(wxMouseEvent& event) = 0;

protected:
    virtual void drawCurves(wxDC& dc) = 0;
    void drawCurve(wxDC& dc, int curve);
    // The event's position in drawing coordinates (scroll offset added).
    wxPoint drawingPosition(const wxMouseEvent& event) const;
    void showStatus(const std::string& text);
    // Left down / up and motion with a button: the pen of the first curve.
    bool penEvent(wxMouseEvent& event);

    SpectralUsingGraph& module_;
    GUIContainer* statusWindow_ = nullptr;
    SpectralCanvasModel model_;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    int paints_ = 0;
};

// The curve of a spectral graph or a bin delay: readout and pen.
class GraphCanvas : public BaseSpectralCanvas {
public:
    GraphCanvas(wxWindow* parent, SpectralUsingGraph& module, int scaleMode);
    void OnMouseEvent(wxMouseEvent& event) override;
    GraphDropTarget* dropTarget = nullptr;  // owned by the panel

protected:
    void drawCurves(wxDC& dc) override;
};

// The equalizer's gain (pen), input peaks and their product.
class EditorGraphCanvas : public BaseSpectralCanvas {
public:
    EditorGraphCanvas(wxWindow* parent, SpectralUsingGraph& module);
    void OnMouseEvent(wxMouseEvent& event) override;
    GraphDropTarget* dropTarget = nullptr;  // owned by the panel

protected:
    void drawCurves(wxDC& dc) override;
};

// The analyzer's channels, one pen each: readout, and a held spectrum
// dragged away with the left button.
class DisplayGraphCanvas : public BaseSpectralCanvas {
public:
    DisplayGraphCanvas(wxWindow* parent, SpectralUsingGraph& module, int curves, std::function<bool()> held);
    void OnMouseEvent(wxMouseEvent& event) override;
    void setCurvePen(int curve, const wxPen& pen);
    const wxPen& curvePen(int curve) const { return pens_[static_cast<size_t>(curve)]; }
    // The text a drag of the held spectrum carries.
    std::string dragText() const;

protected:
    void drawCurves(wxDC& dc) override;

private:
    std::function<bool()> held_;
    std::vector<wxPen> pens_;
};

} // namespace tarvik
