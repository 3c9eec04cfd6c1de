/*
 * Keeps the step table together with one derived flag per sequence and note: a single cell write
 * refreshes its row, while code that fills cells directly has to call recomputeNoteUsed
 * afterwards.
 */
#include "files/sequences/StepSequenceBank.h"

namespace tarvik {

PlayListEvent PlayListEvent::empty(float bpm, int32_t steps)
{
    PlayListEvent e;
    e.sequence.fill(kNoSequence);
    e.bpm = bpm;
    e.numSteps = steps;
    return e;
}

StepSequenceBank::StepSequenceBank()
{
    resetAssignment();
}

void StepSequenceBank::setCell(int32_t s, int32_t step, int32_t note, int8_t value)
{
    cells[index(s, step, note)] = value;
    recomputeRow(s, note);
}

void StepSequenceBank::recomputeRow(int32_t s, int32_t note)
{
    bool on = false;
    // Stops at the first positive cell; a row of zeros and negative continuations alone stays
    // unused.
    for (int32_t t = 0; t < kSteps && !on; ++t)
        on = cell(s, t, note) > 0;
    noteUsed[size_t(s) * kNotes + size_t(note)] = on ? 1 : 0;
}

void StepSequenceBank::recomputeNoteUsed()
{
    for (int32_t s = 0; s < kSequences; ++s)
        for (int32_t n = 0; n < kNotes; ++n)
            recomputeRow(s, n);
}

void StepSequenceBank::clear()
{
    cells.fill(0);
    noteUsed.fill(0);
}

void StepSequenceBank::resetAssignment()
{
    for (int32_t c = 0; c < kChannels; ++c)
        seqsPlaying[size_t(c)] = c;
}

} // namespace tarvik
