#pragma once
#include <cstdint>
#include <type_traits>

// Turning one channel of a streamed audio file (16-bit integers or 32-bit
// floats) into the samples of a module's output buffer, either copied at the
// file's rate or read at another rate with Catmull-Rom interpolation.
// Out is the graph's sample type: with double the arithmetic is as in the
// 64-bit build, with float everything is done in single precision.
//
// Audio thread: no allocation, no lock; only source and out are touched. The
// two copy functions share one signature, as do the two interpolating ones,
// so a player keeps one pointer to each kind. All return 0.
namespace tarvik {

namespace detail {
template <typename Out>
constexpr void checkSampleType()
{
    static_assert(std::is_same_v<Out, double> || std::is_same_v<Out, float>,
                  "samples are double or float");
}
} // namespace detail

// out[k] = source[start + k] * 2^-15, in groups of four: the last count % 4
// outputs are not written (the player's counts are multiples of four).
template <typename Out>
int PInt16ToDouble(const int16_t* source, Out* out, int32_t count, int32_t start)
{
    detail::checkSampleType<Out>();
    constexpr Out scale = Out(1.0 / 32768.0);
    const int32_t n = count >= 4 ? count - count % 4 : 0;
    const int16_t* from = source + start;
    for (int32_t k = 0; k < n; ++k)
        out[k] = Out(from[k]) * scale;
    return 0;
}

// out[k] = source[start + k] for k < count.
template <typename Out>
int PFloatToDouble(const float* source, Out* out, int32_t count, int32_t start)
{
    detail::checkSampleType<Out>();
    const float* from = source + start;
    for (int32_t k = 0; k < count; ++k)
        out[k] = Out(from[k]);
    return 0;
}

// count samples read from position, position + rate, ... through the four
// neighbours source[i - 1 .. i + 2] of each position's integer part i: the
// caller's source must hold one sample before and two after the span read.
template <typename Out>
int PCubicInterpolateFloat(const float* source, Out* out, int32_t count, double position,
                           float rate)
{
    detail::checkSampleType<Out>();
    double a = position;
    const double step = rate;
    for (int32_t k = 0; k < count; ++k, a += step) {
        const int32_t i = static_cast<int32_t>(a);
        const float t = static_cast<float>(a - i);
        const float* at = source + i;
        const float p = at[-1], q = at[0], r = at[1], s = at[2];
        const float c1 = 0.5f * (r - p);
        const float c2 = p - 2.5f * q + 2.0f * r - 0.5f * s;
        const float c3 = 0.5f * (s - p) + 1.5f * (q - r);
        out[k] = Out(((c3 * t + c2) * t + c1) * t + q);
    }
    return 0;
}

// As PCubicInterpolateFloat for 16-bit samples, scaled by 2^-15. With double
// output the spline is evaluated in double precision.
template <typename Out>
int PCubicInterpolateInt16(const int16_t* source, Out* out, int32_t count, double position,
                           float rate)
{
    detail::checkSampleType<Out>();
    constexpr Out scale = Out(1.0 / 32768.0);
    double a = position;
    const double step = rate;
    for (int32_t k = 0; k < count; ++k, a += step) {
        const int32_t i = static_cast<int32_t>(a);
        const int16_t* at = source + i;
        const float p = at[-1], q = at[0], r = at[1], s = at[2];
        const float c1 = 0.5f * (r - p);
        const float c2 = p - 2.5f * q + 2.0f * r - 0.5f * s;
        const float c3 = 0.5f * (s - p) + 1.5f * (q - r);
        const Out t = static_cast<Out>(a - i);
        out[k] = (((Out(c3) * t + Out(c2)) * t + Out(c1)) * t + Out(q)) * scale;
    }
    return 0;
}

} // namespace tarvik
