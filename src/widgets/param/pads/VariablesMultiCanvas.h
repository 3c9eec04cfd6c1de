#pragma once
#include "widgets/param/pads/MultiValueScale.h"

#include <wx/scrolwin.h>

#include <vector>

namespace tarvik {

class GUIContainer;
class VariablesMulti;
class VariablesMultiGUI;

// The multi-variable drawing: one short horizontal line per value over a
// scale from the smallest user minimum to the largest user maximum
// (MultiValueScale), scrolled sideways. Dragging with the left button held
// moves the value under the pointer (limited to its own user range); a
// double click asks for a number; hovering shows the value in the status
// line. GUI thread only.
class VariablesMultiCanvas : public wxScrolledWindow {
public:
    VariablesMultiCanvas(VariablesMultiGUI& panel, VariablesMulti& module, GUIContainer* window);
    ~VariablesMultiCanvas() override;

    // Shown values, user ranges and the drawing range again from the
    // parameters; redraws when anything changed.
    void readParameters();
    const MultiValueScale& scale() const { return scale_; }
    double shownValue(unsigned i) const { return i < shown_.size() ? shown_[i] : 0.0; }
    // Sets value i from the panel (limited to its user range) and reports it.
    void setValue(unsigned i, double v);

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    std::string statusFor(unsigned i) const;

    std::vector<double> userMinima_;
    std::vector<double> userMaxima_;
    std::vector<double> shown_;
    int height_ = 300;
    unsigned count_;
    VariablesMulti& module_;
    GUIContainer* window_;
    VariablesMultiGUI& panel_;
    MultiValueScale scale_;
};

} // namespace tarvik
