/*
 * Flattens one cycle of a step pattern into a position-sorted list of MIDI notes and looks entries
 * up by position. build() gathers the rows in use, then walks the steps while on_ tracks which
 * notes sound; firstAtOrAfter() reads the finished list and keeps its last answer as a hint. That
 * search needs sorted entries, which holds while samplePosition lies between 0 and kStepLength.
 */
#include "modules/sequencer/StepSchedule.h"

#include <algorithm>

namespace tarvik {

StepSchedule::StepSchedule()
{
    entries_.reserve(kCapacity);
}

void StepSchedule::build(const StepSequenceBank& bank, const std::array<int32_t, 16>& sequences, int32_t steps,
                         double samplePosition)
{
    clear();
    on_.fill(0);
    steps = std::clamp(steps, 0, StepSequenceBank::kSteps);
    size_t rows = 0;
    for (int32_t c = 0; c < StepSequenceBank::kChannels; ++c) {
        const int32_t s = sequences[size_t(c)];
        if (!StepSequenceBank::validSequence(s))
            continue;
        for (int32_t n = 0; n < StepSequenceBank::kNotes; ++n)
            if (bank.used(s, n))
                rows_[rows++] = static_cast<uint16_t>(c * StepSequenceBank::kNotes + n);
    }
    // Step by step: the note-offs that end before a step, then the note-ons
    // on it, each pass channel by channel and note by note.
    for (int32_t k = 0; k <= steps; ++k) {
        const double t = k * kStepLength;
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t r = 0; r < rows; ++r) {
                // Undoes the packing: row 316 is channel 2, note 60, so its status byte is 0x92.
                const int32_t c = rows_[r] / StepSequenceBank::kNotes;
                const int32_t n = rows_[r] % StepSequenceBank::kNotes;
                const int32_t s = sequences[size_t(c)];
                const uint8_t status = static_cast<uint8_t>(0x90 | c);
                uint8_t& on = on_[rows_[r]];
                // The extra step at k == steps reads as 0, so a note still sounding ends with the
                // cycle. A negative cell holds: it neither ends a note nor starts one.
                const int8_t v = k < steps ? bank.cell(s, k, n) : 0;
                if (pass == 0) {
                    if (on && v >= 0)
                        entries_.push_back({t - samplePosition, status, static_cast<uint8_t>(n), 0});
                } else if (v > 0) {
                    entries_.push_back({t, status, static_cast<uint8_t>(n), static_cast<uint8_t>(v)});
                    on = 1;
                } else if (v == 0) {
                    on = 0;
                }
            }
        }
    }
}

size_t StepSchedule::firstAtOrAfter(double position)
{
    constexpr size_t kLookAhead = 4;
    const size_t n = entries_.size();
    auto before = [position](const ScheduledNote& e, double p) { return e.position < p; };
    // Every entry before the last answer lies before the position: the
    // answer is at or after it.
    size_t from = 0;
    // The hint is dropped when the position has moved back, and the scan starts from 0.
    if (next_ <= n && (next_ == 0 || entries_[next_ - 1].position < position))
        from = next_;
    size_t i = from;
    while (i < n && i - from < kLookAhead && entries_[i].position < position)
        ++i;
    // With a hint of 10 and the answer at 16, the scan stops at 14 and the binary search covers
    // the rest.
    if (i < n && entries_[i].position < position)
        i = static_cast<size_t>(std::lower_bound(entries_.begin() + std::ptrdiff_t(i), entries_.end(), position, before) -
                                entries_.begin());
    next_ = i;
    return i;
}

} // namespace tarvik
