#pragma once
#include "model/context/GuiIdleListener.h"
#include "widgets/sequencers/StepGridEditor.h"

#include <wx/scrolwin.h>

namespace tarvik {

class GUIContainer;
class MIDIStepSequencer;

// The step grid of the step sequencer window: one sequence (the module's
// "Sequence") as 128 note rows, highest at the top, by 32 step columns.
// The mouse edits it through a StepGridEditor (left: draw and lengthen,
// right: velocity, middle or Shift-left: erase); the velocity under the
// pointer goes to the module window's status line. A green play cursor
// follows the module's bar position, checked every 100 ms ("StepSequencer.
// showCursor" 0 hides it); a repaint made for an edit leaves it out.
// GUI thread only; a GUI idle listener of the module's instance while it
// lives.
class SequencerCanvas : public wxScrolledWindow, public GuiIdleListener {
public:
    SequencerCanvas(wxWindow* parent, MIDIStepSequencer& module, GUIContainer* window);
    ~SequencerCanvas() override;

    // Even zooms 14 .. 32: row height zoom / 2, scroll units of 20 pixels,
    // the view back at the top left.
    void setZoom(int zoom);
    int zoom() const { return editor_.zoom(); }
    StepGridEditor& editor() { return editor_; }
    // Scrolls the rows so that the lowest note of the sequence shows near
    // the bottom of the view, or middle C in its middle when there is none.
    // Done on each size change until the grid was first painted.
    void showLowestNote();
    // The top left of the cell of note n on step t, in window coordinates.
    wxPoint cellPoint(int step, int note) const;
    bool cursorShown() const { return showCursor_; }
    // Paints so far that drew the play cursor.
    int cursorPaints() const { return cursorPaints_; }

    void OnIdle(double elapsedMs) override;

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);
    void apply(const StepGridEditor::Outcome& outcome);
    void drawGrid(wxDC& dc);
    void drawNotes(wxDC& dc);
    int virtualHeight() const;

    MIDIStepSequencer& module_;
    GUIContainer* window_;
    StepGridEditor editor_;
    bool dirty_ = false;
    bool painted_ = false;
    bool showCursor_ = true;
    double idleTime_ = 0.0;
    double shownPosition_ = 0.0;
    int cursorPaints_ = 0;
};

} // namespace tarvik
