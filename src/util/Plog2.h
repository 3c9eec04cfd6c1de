#pragma once
#include <cmath>

namespace tarvik {

// Base-2 logarithm as the natural logarithm times 1 / ln 2: -infinity for 0,
// NaN below 0. Keeps no state; any thread, real-time threads included.
inline double Plog2(double x)
{
    return std::log(x) * 1.4426950408889634;
}

} // namespace tarvik
