#pragma once
#include <cmath>
#include <cstdint>
#include <optional>

namespace tarvik {

// The transposers' rule for shifting a 7-bit data byte: (byte & 0x7F) +
// offset (offset in -127..127); a result outside 0..127 wraps by one step of
// 128 when wrap is on, and otherwise gives no byte (the caller drops the
// event).
inline std::optional<uint8_t> offsetDataByte(uint8_t byte, int offset, bool wrap)
{
    const int v = (byte & 0x7F) + offset;
    if (v >= 0 && v <= 127)
        return uint8_t(v);
    if (!wrap)
        return std::nullopt;
    return uint8_t(v > 127 ? v - 128 : v + 128);
}

// A transpose amount read from a sample: truncated toward zero and limited
// to -127..127; a sample that is not a number shifts nothing.
inline int sampleToOffset(double sample)
{
    if (std::isnan(sample))
        return 0;
    if (sample >= 127.0)
        return 127;
    if (sample <= -127.0)
        return -127;
    return int(sample);
}

} // namespace tarvik
