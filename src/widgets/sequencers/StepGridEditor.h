#pragma once
#include <string>

namespace tarvik {

class MIDIStepSequencer;
struct StepSequenceBank;

// What the step grid does with the mouse, without drawing: the grid's
// geometry at a zoom, which cell a point falls on, and the edits of the
// three modes (draw and extend with the left button, velocity with the
// right, erase with the middle or Shift-left) on the sequence the module's
// "Sequence" parameter shows. Points are in the grid's virtual (unscrolled)
// coordinates. Every walk back to a note's start stops at step 0.
// GUI thread only.
class StepGridEditor {
public:
    enum Mode { None = 0, Draw = 1, Velocity = 2, Erase = 3 };
    static constexpr int kLeftMargin = 28;
    static constexpr int kStepWidth = 16;
    static constexpr int kTopMargin = 5;
    static constexpr int kSteps = 32;
    static constexpr int kRows = 128;

    // What the canvas has to do after an event.
    struct Outcome {
        bool repaint = false;        // a strip around the edited row
        bool statusChanged = false;  // status field 0 becomes status
        std::string status;
    };

    explicit StepGridEditor(MIDIStepSequencer& module, std::string velocityLabel = "Velocity");

    // Even zooms 14 .. 32; the row height is zoom / 2.
    void setZoom(int zoom);
    int zoom() const { return zoom_; }
    int rowHeight() const { return rowHeight_; }
    // Vertical scroll units of 20 pixels for a zoom (50 .. 110).
    static int verticalUnits(int zoom);

    // The cell under a point; false outside the 32 x 128 grid.
    bool cellAt(int x, int y, int& step, int& row) const;
    // The sequence shown (0-based) and the active steps.
    int sequence() const;
    int activeSteps() const;
    // The lowest note with a note start or a held step in the shown
    // sequence; -1 when it is empty.
    int lowestNote() const;

    Outcome leftDown(int x, int y, bool shift);
    Outcome rightDown(int x, int y);
    Outcome middleDown(int x, int y);
    void buttonUp() { mode_ = None; }
    Outcome motion(int x, int y);

    Mode mode() const { return mode_; }
    // Top of the strip to repaint (virtual y): the click's y less 3/4 row.
    int stripTop() const { return stripTop_; }

private:
    int cell(int step, int row) const;
    void write(int step, int row, int value);
    // The step of the note start at or before step (stops at 0).
    int noteStart(int step, int row) const;
    void eraseNote(int step, int row);
    std::string velocityText(int v) const;
    void startStrip(int y) { stripTop_ = y - rowHeight_ * 3 / 4; }

    MIDIStepSequencer& module_;
    StepSequenceBank& bank_;
    std::string label_;
    int zoom_ = 32;
    int rowHeight_ = 16;
    Mode mode_ = None;
    int hoverStep_ = -1;
    int hoverRow_ = -1;
    int lastY_ = 0;
    int editStep_ = 0;
    int editRow_ = 0;
    int extendLimit_ = 0;
    bool editValid_ = false;
    int stripTop_ = 0;
};

} // namespace tarvik
