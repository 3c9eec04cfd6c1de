#pragma once
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace tarvik {

// The one conversion for numbers that come from outside (OSC arguments, file
// fields, parameter texts, MIDI data) into a narrower or integer type, in
// place of casts, whose result is undefined for NaN or out-of-range values.
//
// NaN and infinities are refused (no value). A finite value is truncated
// toward zero when T is an integer, then clamped to [low, high] (by default
// T's whole range). Pure and allocation-free: any thread, real-time ones too.
template <class T, class From>
    requires std::is_arithmetic_v<T> && std::is_arithmetic_v<From>
constexpr std::optional<T> convertClamped(From value, T low = std::numeric_limits<T>::lowest(),
                                          T high = std::numeric_limits<T>::max())
{
    if constexpr (std::is_floating_point_v<From>) {
        if (!std::isfinite(value))
            return std::nullopt;
        const long double v = std::is_integral_v<T> ? std::trunc(static_cast<long double>(value))
                                                    : static_cast<long double>(value);
        // long double holds every 64-bit integer exactly, so the bounds
        // compare without rounding.
        if (v <= static_cast<long double>(low))
            return low;
        if (v >= static_cast<long double>(high))
            return high;
        return static_cast<T>(v);
    } else if constexpr (std::is_integral_v<T>) {
        if (std::cmp_less_equal(value, low))
            return low;
        if (std::cmp_greater_equal(value, high))
            return high;
        return static_cast<T>(value);
    } else {
        const long double v = static_cast<long double>(value);
        if (v <= static_cast<long double>(low))
            return low;
        if (v >= static_cast<long double>(high))
            return high;
        return static_cast<T>(v);
    }
}

// The total form, for values that must become a number whatever they are (a
// parameter read at use, a size taken from settings): +inf gives high, -inf
// low, NaN nanValue (clamped into [low, high]); anything else converts as
// convertClamped does. Pure and allocation-free: any thread.
template <class T, class From>
    requires std::is_arithmetic_v<T> && std::is_arithmetic_v<From>
constexpr T saturated(From value, T low = std::numeric_limits<T>::lowest(), T high = std::numeric_limits<T>::max(),
                      T nanValue = T(0))
{
    if constexpr (std::is_floating_point_v<From>) {
        if (std::isnan(value))
            return nanValue < low ? low : (high < nanValue ? high : nanValue);
        if (std::isinf(value))
            return value > 0 ? high : low;
    }
    return *convertClamped<T>(value, low, high);
}

} // namespace tarvik
