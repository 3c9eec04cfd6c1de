#pragma once
#include "files/sequences/StepSequenceBank.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// One note-on (velocity 0: a note-off) at a position in quarter notes from
// the start of a cycle.
struct ScheduledNote {
    double position = 0.0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// The notes of one cycle of a step sequencer, in position order; equal
// positions keep the order channel, note. Note-offs end one sample
// (samplePosition quarter notes) before their step, so they come before a
// new note-on of the same note. Its storage is reserved once for the most
// a cycle can hold, so building it never allocates.
//
// Threads: owned by the block thread.
class StepSchedule {
public:
    // 16 channels x 128 notes x (32 note-ons + 32 note-offs).
    static constexpr size_t kCapacity = size_t(StepSequenceBank::kChannels) * StepSequenceBank::kNotes * 64;
    static constexpr double kStepLength = 0.125;

    StepSchedule();

    // Builds a cycle of steps (1 .. 32) in which channel c plays sequence
    // sequences[c] (outside 0 .. 64: nothing).
    void build(const StepSequenceBank& bank, const std::array<int32_t, 16>& sequences, int32_t steps,
               double samplePosition);
    void clear()
    {
        entries_.clear();
        next_ = 0;
    }

    const std::vector<ScheduledNote>& entries() const { return entries_; }
    // The first entry at or after position. Blocks ask for positions that
    // move forward, so it looks a few entries on from its last answer
    // before it searches the whole cycle: a voice's block then reads one
    // line of the schedule instead of a binary search's several.
    size_t firstAtOrAfter(double position);

private:
    std::vector<ScheduledNote> entries_;
    size_t next_ = 0;  // the last answer
    // Per channel and note: a note is sounding at the step being built.
    std::array<uint8_t, size_t(StepSequenceBank::kChannels) * StepSequenceBank::kNotes> on_{};
    // The rows a build visits (channel * 128 + note, in that order): the
    // channels' used rows, gathered once instead of at every step.
    std::array<uint16_t, size_t(StepSequenceBank::kChannels) * StepSequenceBank::kNotes> rows_{};
};

} // namespace tarvik
