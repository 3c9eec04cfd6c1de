#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// The selection rule shared by the input and output selectors: a selection
// value s names input (or output) k = s truncated toward zero as a signed
// 32-bit number, then taken unsigned (so s <= -1 and s beyond 32 bits name
// nothing), and f = s - k is the crossfade towards k + 1. Pure; any thread.
class SelectorMath {
public:
    static constexpr double kHalfPi = 1.5707963267948966;

    struct Selection {
        uint32_t k;
        double f;
    };

    static Selection select(double s)
    {
        // NaN and values outside the 32-bit range name nothing.
        if (!(s > -2147483649.0 && s < 2147483648.0))
            return {UINT32_MAX, 0.0};
        const auto k = static_cast<uint32_t>(static_cast<int32_t>(s));
        return {k, s - static_cast<double>(k)};
    }

    // A pin name from a format, cut to 30 characters.
    static std::string pinName(const char* format, ...);
};

} // namespace tarvik
