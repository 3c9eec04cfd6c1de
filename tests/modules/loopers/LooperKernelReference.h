/*
 * Supplies repeatable test frames and computes what an interpolation should give at a fractional
 * position, so that a looper's output can be compared with an independent calculation. The noise
 * function makes the frames and the kernel function reads them, with the mode picking how many
 * neighbours take part. Nothing is shared between calls: the same frames, position and mode give
 * the same result.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Reference values for the loopers' tests: test frames and the six
// interpolation kernels written out from their formulas.
namespace tarvik::test {

// n frames of deterministic noise in -1..1.
inline std::vector<float> noiseFrames(size_t n)
{
    std::vector<float> v(n);
    uint32_t x = 12345;
    for (float& s : v) {
        // Unsigned arithmetic wraps at 2^32, so the sequence is the same on every run.
        x = x * 1664525u + 1013904223u;
        s = static_cast<float>(static_cast<int32_t>(x >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    }
    return v;
}

// Each kernel as its own formula reads it at p (r: the file's frames).
inline double kernelAt(const std::vector<float>& r, double p, int mode)
{
    // The checked access throws when a kernel reaches past the frames, so callers must leave room:
    // up to three frames after the position for the last kernel.
    auto at = [&](int64_t i) { return static_cast<double>(r.at(static_cast<size_t>(i))); };
    if (mode == 0)
        return at(static_cast<int64_t>(p));
    if (mode == 1)
        return at(static_cast<int64_t>(std::floor(p + 0.5)));
    if (mode == 2) {
        const auto i = static_cast<int64_t>(p);
        const double t = p - i;
        return at(i) + (at(i + 1) - at(i)) * t;
    }
    if (mode == 3 || mode == 4) {
        // The kernel reads one frame back, so positions below 1 are held at 1: p = 0.25 gives i =
        // 1, t = 0 and returns frame 1.
        const double q = std::max(p, 1.0);
        const auto i = static_cast<int64_t>(q);
        const double t = q - i;
        const double a = at(i - 1), b = at(i), c = at(i + 1), d = at(i + 2);
        if (mode == 3)
            return b + (t / 2) * ((c - a) + t * ((a - 2 * b + c) +
                                                 t * (3 * (a - d) + 9 * (c - b) +
                                                      t * (5 * (d - a) + 15 * (b - c) + t * (2 * (a - d) + 6 * (c - b))))));
        return ((((d - a) / 2 + 1.5 * (b - c)) * t + (a - 2.5 * b + 2 * c - d / 2)) * t + (c - a) / 2) * t + b;
    }
    const double q = std::max(p, 2.0);
    const auto i = static_cast<int64_t>(q);
    const double t = q - i;
    const double u = at(i - 2), a = at(i - 1), b = at(i), c = at(i + 1), d = at(i + 2), e = at(i + 3);
    // The factor is rounded to float before it is widened; 1.0 / 24.0 would differ in the last
    // digits.
    const double k = static_cast<double>(1.0f / 24.0f);
    const double A = 5 * (e - u) + 25 * (a - d) + 50 * (c - b);
    const double B = 13 * u - 64 * a + 126 * b - 124 * c + 61 * d - 12 * e;
    const double C = -9 * u + 39 * a - 70 * b + 66 * c - 33 * d + 7 * e;
    const double D = -u + 16 * a - 30 * b + 16 * c - d;
    const double E = 2 * (u - d) + 16 * (c - a);
    return b + t * k * (E + t * (D + t * (C + t * (B + t * A))));
}

} // namespace tarvik::test
