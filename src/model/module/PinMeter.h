#pragma once
#include <cstdint>

namespace tarvik {

// Level record of one sample connector, written by the engine while the
// module's monitor window is open and read by that window. All zero when built.
struct PinMeter {
    uint8_t clipped = 0;     // a block's peak exceeded 1.0001; never cleared by the engine
    float level = 0.0f;      // decaying peak level
    float maxLevel = 0.0f;
    float holdLevel = 0.0f;  // held peak
    double holdTime = 0.0;   // seconds since holdLevel was raised
    uint8_t updated = 0;
    float extreme = 0.0f;    // signed sample of the greatest magnitude in the last block
};

} // namespace tarvik
