#pragma once
#include <cmath>
#include <cstdint>

namespace tarvik {

// An index or count from a signal or event value: truncated toward zero to
// 32 bits; NaN, infinities and values beyond the 32-bit range give
// kNoSignalIndex, which addresses nothing. Any thread, real-time included.
constexpr int64_t kNoSignalIndex = INT64_MIN;

inline int64_t indexFromSignal(double x)
{
    if (!std::isfinite(x))
        return kNoSignalIndex;
    const double t = std::trunc(x);
    if (t < -2147483648.0 || t > 2147483647.0)
        return kNoSignalIndex;
    return static_cast<int64_t>(t);
}

} // namespace tarvik
