#pragma once
#include <cstdint>

namespace tarvik {

// One bar of a MIDI file, in quarter notes from the start, with the time
// signature that lays it out. A plain record.
struct MIDIBar {
    double start = 0.0;
    double end = 0.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    int32_t index = 0;
};

} // namespace tarvik
