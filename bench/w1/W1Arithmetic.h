#pragma once
#include "model/module/Sample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tarvik::w1 {

// The voice arithmetic of the workload, shared by the engine's modules and
// the plain loop so both compute the very same samples.

// 512-point cosine table with a guard point for the interpolation.
struct CosineTable {
    CosineTable()
    {
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = static_cast<Sample>(std::cos(2.0 * std::numbers::pi * double(k) / 512.0));
    }
    std::array<Sample, 513> values{};
};

inline const CosineTable& cosineTable()
{
    static const CosineTable table;
    return table;
}

inline double voiceFrequency(uint32_t i) { return 110.0 + 3.7 * i; }
inline double voiceCorner(uint32_t i) { return 2000.0 + 10.0 * i; }

// 32-bit fixed-point phase increment of a frequency.
inline uint32_t phaseIncrement(double frequency, double sampleRate)
{
    return static_cast<uint32_t>(frequency / sampleRate * 4294967296.0);
}

inline Sample onePoleCoefficient(double corner, double sampleRate)
{
    return static_cast<Sample>(std::min(1.0, 2.0 * std::numbers::pi * corner / sampleRate));
}

// Table lookup with linear interpolation: 9 bits of index, 23 of fraction.
// t: cosineTable()'s values.
inline void sineBlock(const Sample* t, uint32_t& phase, uint32_t increment, Sample* out, uint32_t n)
{
    constexpr Sample kFraction = Sample(1.0 / 8388608.0);
    uint32_t p = phase;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t index = p >> 23;
        const Sample fraction = static_cast<Sample>(p & 0x7FFFFFu) * kFraction;
        out[k] = t[index] + fraction * (t[index + 1] - t[index]);
        p += increment;
    }
    phase = p;
}

inline void sineBlock(uint32_t& phase, uint32_t increment, Sample* out, uint32_t n)
{
    sineBlock(cosineTable().values.data(), phase, increment, out, n);
}

// y = c x + (1 - c) y.
inline void onePoleBlock(Sample c, Sample& state, const Sample* in, Sample* out, uint32_t n)
{
    const Sample d = Sample(1) - c;
    Sample y = state;
    for (uint32_t k = 0; k < n; ++k) {
        y = c * in[k] + d * y;
        out[k] = y;
    }
    state = y;
}

} // namespace tarvik::w1
