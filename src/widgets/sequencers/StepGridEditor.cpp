/*
 * Turns presses and drags, given in grid pixels, into cell changes of the selected sequence. A
 * press picks a mode, finds the note and stores what the drag may touch; motion works from that
 * state, and each returns an Outcome that says whether to repaint or to change the status text. A
 * note is a velocity above 0 and the ties after it: -1 for the steps between, -2 for the last one.
 */
#include "widgets/sequencers/StepGridEditor.h"

#include "model/parameters/Parameter.h"
#include "modules/sequencer/MIDIStepSequencer.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

StepGridEditor::StepGridEditor(MIDIStepSequencer& module, std::string velocityLabel)
    : module_(module), bank_(module.bank()), label_(std::move(velocityLabel))
{
}

void StepGridEditor::setZoom(int zoom)
{
    zoom_ = std::clamp(zoom, 14, 32);
    rowHeight_ = zoom_ / 2;
}

// Zoom 16 gives 8 * 128 / 20 = 51.2, cut to 51, times 1.08 = 55.08, so 55. Zoom 14 takes 50 rather
// than the formula's 47.
int StepGridEditor::verticalUnits(int zoom)
{
    if (zoom <= 14)
        return 50;
    return static_cast<int>(std::trunc(std::trunc((zoom / 2) * 128 / 20.0) * 1.08));
}

// floor, not a plain cast, so that a pixel just left of or above the grid gives -1 instead of 0.
// step and row are set outside the grid too, and motion relies on that.
bool StepGridEditor::cellAt(int x, int y, int& step, int& row) const
{
    step = static_cast<int>(std::floor(double(x - kLeftMargin) / kStepWidth));
    row = static_cast<int>(std::floor(double(y - kTopMargin) / rowHeight_));
    return step >= 0 && step < kSteps && row >= 0 && row < kRows;
}

int StepGridEditor::sequence() const
{
    const Parameter* p = module_.getParameter(MIDIStepSequencer::ParamSequence);
    int v = 1;
    if (p)
        p->getValue(v);
    return std::clamp(v, 1, 64) - 1;
}

int StepGridEditor::activeSteps() const
{
    const Parameter* p = module_.getParameter(MIDIStepSequencer::ParamSteps);
    int v = kSteps;
    if (p)
        p->getValue(v);
    return std::clamp(v, 1, kSteps);
}

int StepGridEditor::lowestNote() const
{
    const int s = sequence();
    for (int note = 0; note < kRows; ++note)
        for (int step = 0; step < StepSequenceBank::kSteps; ++step)
            if (bank_.cell(s, step, note) != 0)
                return note;
    return -1;
}

int StepGridEditor::cell(int step, int row) const
{
    return bank_.cell(sequence(), step, kRows - 1 - row);
}

void StepGridEditor::write(int step, int row, int value)
{
    bank_.setCell(sequence(), step, kRows - 1 - row, static_cast<int8_t>(value));
}

// Returns step itself for a cell that is no tie. Ties that reach back to step 0 without a start
// end there, on a cell that is still negative.
int StepGridEditor::noteStart(int step, int row) const
{
    while (step > 0 && cell(step, row) < 0)
        --step;
    return step;
}

// Expects the step where the note starts; the ties after it are cleared up to the next start,
// empty cell or the grid's end.
void StepGridEditor::eraseNote(int step, int row)
{
    write(step, row, 0);
    for (int t = step + 1; t < kSteps && cell(t, row) < 0; ++t)
        write(t, row, 0);
}

std::string StepGridEditor::velocityText(int v) const
{
    return label_ + ": " + std::to_string(v);
}

StepGridEditor::Outcome StepGridEditor::leftDown(int x, int y, bool shift)
{
    if (shift)
        return middleDown(x, y);
    Outcome out;
    mode_ = Draw;
    startStrip(y);
    int step = 0, row = 0;
    editValid_ = cellAt(x, y, step, row);
    editStep_ = step;
    editRow_ = row;
    lastY_ = y;
    if (!editValid_)
        return out;
    if (cell(step, row) != 0) {
        editValid_ = false;
        return out;
    }
    write(step, row, 127);
    // extendLimit_ is the first step the drag may not reach. Pressing step 4 with the next note at
    // 10 sets it to 10, so the note can end at 9 at most; an occupied step 5 sets it to 4, which
    // leaves nothing to extend.
    if (step == kSteps - 1) {
        extendLimit_ = kSteps - 1;
    } else if (cell(step + 1, row) != 0) {
        extendLimit_ = step;
    } else {
        extendLimit_ = kSteps;
        for (int t = step + 2; t < kSteps; ++t)
            if (cell(t, row) != 0) {
                extendLimit_ = t;
                break;
            }
    }
    out.repaint = true;
    return out;
}

StepGridEditor::Outcome StepGridEditor::rightDown(int x, int y)
{
    mode_ = Velocity;
    startStrip(y);
    editValid_ = false;
    lastY_ = y;
    int step = 0, row = 0;
    if (!cellAt(x, y, step, row))
        return {};
    editRow_ = row;
    editStep_ = noteStart(step, row);
    // A tie with no start before it (at step 0) has no velocity to change.
    editValid_ = cell(step, row) != 0 && cell(editStep_, row) >= 0;
    return {};
}

StepGridEditor::Outcome StepGridEditor::middleDown(int x, int y)
{
    Outcome out;
    mode_ = Erase;
    startStrip(y);
    lastY_ = y;
    int step = 0, row = 0;
    if (!cellAt(x, y, step, row) || cell(step, row) == 0)
        return out;
    editStep_ = step;
    editRow_ = row;
    eraseNote(noteStart(step, row), row);
    out.repaint = true;
    return out;
}

StepGridEditor::Outcome StepGridEditor::motion(int x, int y)
{
    Outcome out;
    const int previousY = lastY_;
    lastY_ = y;
    int step = 0, row = 0;
    const bool inside = cellAt(x, y, step, row);
    switch (mode_) {
    case None:
        if (step == hoverStep_ && row == hoverRow_)
            break;
        hoverStep_ = step;
        hoverRow_ = row;
        if (!inside)
            break;
        {
            const int v = cell(noteStart(step, row), row);
            out.statusChanged = true;
            out.status = v < 1 ? std::string() : velocityText(v);
        }
        break;
    case Draw: {
        if (!editValid_ || !(editStep_ < step && step < extendLimit_))
            break;
        bool changed = false;
        const auto set = [&](int t, int v) {
            if (cell(t, editRow_) != v) {
                write(t, editRow_, v);
                changed = true;
            }
        };
        // The span is rewritten at each motion, so a note can shrink as well: from step 4,
        // dragging to 7 makes 5 and 6 -1 and 7 -2, and going back to 5 makes 5 -2 and clears 6 and
        // 7.
        for (int t = editStep_ + 1; t < step; ++t)
            set(t, -1);
        set(step, -2);
        for (int t = step + 1; t < extendLimit_; ++t)
            set(t, 0);
        out.statusChanged = true;
        out.repaint = changed;
        break;
    }
    case Velocity: {
        if (!editValid_)
            break;
        // One pixel up adds one: 100 becomes 103 when y goes from 50 to 47.
        const int v = std::clamp(cell(editStep_, editRow_) + previousY - y, 0, 127);
        write(editStep_, editRow_, v);
        out.statusChanged = true;
        out.status = velocityText(v);
        out.repaint = previousY != y;
        break;
    }
    case Erase:
        // An erasing drag can cross many rows, so the strip follows the pointer; Draw and Velocity
        // stay in the row first pressed.
        startStrip(y);
        if (!inside)
            break;
        if (cell(step, row) != 0) {
            eraseNote(noteStart(step, row), row);
            out.repaint = true;
        }
        out.statusChanged = true;
        break;
    }
    return out;
}

} // namespace tarvik
