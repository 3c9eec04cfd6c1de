#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace tarvik::PVecMath {

// Whole-block arithmetic for the math modules: plain loops over unit-stride
// arrays that the compiler vectorises, for float and double samples alike.
// out may be the same array as an input. Any thread; nothing allocates.

template <class T>
void add(const T* a, const T* b, T* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

template <class T>
void multiply(const T* a, const T* b, T* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

// out[i] = base[i] raised to exponent[i].
template <class T>
void power(const T* base, const T* exponent, T* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = std::pow(base[i], exponent[i]);
}

template <class T>
void absolute(const T* in, T* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = std::fabs(in[i]);
}

template <class T>
void ceiling(const T* in, T* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = std::ceil(in[i]);
}

template <class T>
void log10(const T* in, T* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = std::log10(in[i]);
}

// The nearest 32-bit integer of x. Ties go away from zero (2.5 gives 3,
// -2.5 gives -3), whatever the floating-point rounding mode; values beyond
// the 32-bit range saturate to its ends and NaN gives 0, so no input is
// undefined.
template <class T>
int32_t nearestInt32(T x)
{
    if (std::isnan(x))
        return 0;
    const double r = std::round(static_cast<double>(x));
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

// nearestInt32 over a block.
template <class T>
void roundToInt32(const T* in, int32_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = nearestInt32(in[i]);
}

} // namespace tarvik::PVecMath
