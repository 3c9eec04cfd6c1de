#pragma once
#include "model/module/Sample.h"

#include <cmath>
#include <cstdint>

namespace tarvik {

// Shared numeric conventions of the audio module family: one-pole
// coefficients from times, the activity threshold of envelopes, the floor
// below which filter states are flushed, guards for values taken from audio
// inputs, and the latency output. Pure functions; any thread.
class ModuleMath {
public:
    // 1/24 as the single-precision constant the 6-point spline was tuned with.
    static constexpr double kSixPointScale = 0.0416666679084301;

    // x, or 0 when it is infinite or NaN.
    template <typename T>
    static T finiteOrZero(T x)
    {
        return std::isfinite(x) ? x : T(0);
    }

    // ln 0.01: a one-pole state covers 99 % of a step in the given time.
    static constexpr double kLn001 = -4.605170185988091;
    // Envelopes report activity while they exceed this (-80 dB).
    static constexpr double kActivityThreshold = 0.0001;
    // Filter states below this magnitude are set to 0 at the end of a block.
    static constexpr double kStateFloor = 1e-10;

    // c = exp(ln 0.01 / n) for a time of n samples. Zero, negative or NaN
    // times give 0 (the state follows at once); an infinite time gives 1.
    static double decayCoefficient(double samples)
    {
        if (!(samples > 0.0))
            return 0.0;
        return std::exp(kLn001 / samples);
    }

    // The state to keep: 0 when it is tiny, infinite or NaN, so that neither
    // denormals nor a NaN latch into a filter.
    static double flushState(double state)
    {
        if (!std::isfinite(state) || std::fabs(state) < kStateFloor)
            return 0.0;
        return state;
    }

    // x limited to lo..hi; NaN gives fallback.
    static double clampOr(double x, double lo, double hi, double fallback)
    {
        if (std::isnan(x))
            return fallback;
        return x < lo ? lo : (x > hi ? hi : x);
    }

    // A value from an audio input as a whole number: cut toward zero and
    // saturated to the 32-bit range; NaN gives 0.
    static int32_t toInt32(double x)
    {
        if (std::isnan(x))
            return 0;
        if (x >= 2147483647.0)
            return INT32_MAX;
        if (x <= -2147483648.0)
            return INT32_MIN;
        return static_cast<int32_t>(x);
    }

    // A latency output carries the delay in samples on every sample.
    static void writeLatency(Sample* out, uint32_t n, double samples)
    {
        for (uint32_t i = 0; i < n; ++i)
            out[i] = static_cast<Sample>(samples);
    }
};

} // namespace tarvik
