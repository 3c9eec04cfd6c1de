#pragma once
#include <cstdint>

namespace tarvik {

// A tempo and time-signature setting of a recording, written by SMFWriter
// under its position. A plain record.
struct TempoSignature {
    int32_t numerator = 4;
    int32_t denominator = 4;
    double bpm = 120.0;
};

} // namespace tarvik
