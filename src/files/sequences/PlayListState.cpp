/*
 * Sizes a play list and forces tempos, step counts and sequence numbers into the ranges its events
 * may hold.
 */
#include "files/sequences/PlayListState.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

PlayListState::PlayListState()
{
    resize(16);
}

void PlayListState::resize(size_t n)
{
    n = std::clamp<size_t>(n, 1, kMaxEvents);
    events.resize(n, PlayListEvent::empty(defaultBPM, defaultNumSteps));
    if (startEvent >= n)
        startEvent = 0;
    if (endEvent >= n)
        endEvent = static_cast<uint32_t>(n - 1);
}

float PlayListState::clampBPM(double bpm)
{
    // NaN compares false with both bounds and would pass through the clamp, so it is caught first;
    // infinities also become 120 instead of a bound.
    if (!std::isfinite(bpm))
        return 120.0f;
    return static_cast<float>(std::clamp(bpm, double(kMinBPM), double(kMaxBPM)));
}

int32_t PlayListState::clampSteps(int64_t steps)
{
    return static_cast<int32_t>(std::clamp<int64_t>(steps, 1, StepSequenceBank::kSteps));
}

int32_t PlayListState::clampSequence(int64_t s)
{
    return StepSequenceBank::validSequence(s) ? static_cast<int32_t>(s) : PlayListEvent::kNoSequence;
}

} // namespace tarvik
