/*
 * Computes six waveforms into one contiguous block and returns pointers into it by waveform
 * number.
 */
#include "modules/spectral/SpectralWavetables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace tarvik::spectral_wavetables {

namespace {

std::vector<float> build()
{
    std::vector<float> t(static_cast<size_t>(kCount) * kLength);
    float* sine = t.data();
    float* triangle = sine + kLength;
    float* saw = triangle + kLength;
    float* square = saw + kLength;
    float* noise = square + kLength;
    float* ramp = noise + kLength;
    for (uint32_t i = 0; i < kLength; ++i) {
        const double x = static_cast<double>(i);
        sine[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * x / kLength));
        // Falls from 1 through 0 at entry 32768 to just above -1, whereas the ramp stays between 0
        // and just under 1.
        saw[i] = static_cast<float>(1.0 - x / 32768.0);
        square[i] = i < 32768 ? 1.0f : -1.0f;
        noise[i] = static_cast<float>(std::rand() * (2.0 / 2147483647.0) - 1.0);
        ramp[i] = static_cast<float>(x / kLength);
    }
    for (uint32_t i = 0; i <= 32768; ++i)
        triangle[i] = static_cast<float>(i <= 16384 ? i / 16384.0 : 2.0 - i / 16384.0);
    // Mirrors the first half, which must be complete by now: entry 49152 negates entry 16384 and
    // becomes -1.
    for (uint32_t i = 32769; i < kLength; ++i)
        triangle[i] = -triangle[i - 32768];
    return t;
}

} // namespace

const float* table(int32_t type)
{
    // The static is initialised once, even when threads race for it. Out-of-range types are
    // clamped: -1 gives the sine, 9 the ramp.
    static const std::vector<float> tables = build();
    return tables.data() + static_cast<size_t>(std::clamp(type, 0, kCount - 1)) * kLength;
}

} // namespace tarvik::spectral_wavetables
