#pragma once
#include "model/module/Sample.h"

#include <cstdint>

namespace tarvik {

// A control input cut toward zero to a signed 32-bit value, as the players
// read triggers, gates and indexes; values outside that range (and values
// that are not numbers) give the lowest one.
inline int32_t truncatedInput(Sample x)
{
    const double v = x;
    if (!(v >= -2147483648.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace tarvik
