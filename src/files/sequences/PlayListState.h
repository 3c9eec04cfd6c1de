#pragma once
#include "files/sequences/StepSequenceBank.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// A step sequencer's play list with its loop bounds and the values new
// events get. A plain value: the module hands whole lists to its block
// thread (MIDIStepSequencer::setPlayList).
struct PlayListState {
    // The longest list a patch or the play list window may ask for.
    static constexpr size_t kMaxEvents = 1024;
    static constexpr float kMinBPM = 0.001f;
    static constexpr float kMaxBPM = 999.999f;

    std::vector<PlayListEvent> events;
    uint32_t startEvent = 0;
    uint32_t endEvent = 15;
    float defaultBPM = 120.0f;
    int32_t defaultNumSteps = 32;

    // 16 empty events, loop 0 .. 15.
    PlayListState();

    // Keeps the first events, adds empty ones with the default tempo and
    // steps, and holds the loop bounds inside the list. n is capped to
    // 1 .. kMaxEvents.
    void resize(size_t n);

    static float clampBPM(double bpm);
    static int32_t clampSteps(int64_t steps);
    // A sequence number a play list may hold (0 .. 64); others play nothing.
    static int32_t clampSequence(int64_t s);
};

} // namespace tarvik
