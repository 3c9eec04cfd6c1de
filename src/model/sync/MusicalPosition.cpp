/*
 * Converts between bar.beat.tick text and quarter notes under the current signature. Both
 * directions check the signature and input before writing a field, so a refused call keeps the old
 * position, and both end by rewriting the text in its padded form.
 */
#include "model/sync/MusicalPosition.h"

#include "util/ConvertClamped.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvik {

namespace {

// The leading decimal number of a text (strtol's reading), clamped to 32 bits.
int32_t leadingInteger(const char* text)
{
    return *convertClamped<int32_t>(std::strtol(text, nullptr, 10));
}

} // namespace

bool MusicalPosition::isValidSignature(int32_t num, int32_t den)
{
    if (num < 1 || num > 64)
        return false;
    return den == 1 || den == 2 || den == 4 || den == 8 || den == 16 || den == 32;
}

bool MusicalPosition::fromString(const char* str)
{
    if (!str || !isValidSignature(numerator, denominator))
        return false;
    const char* firstPoint = std::strchr(str, '.');
    if (!firstPoint)
        return false;
    const char* secondPoint = std::strchr(firstPoint + 1, '.');
    if (!secondPoint)
        return false;
    // An empty field reads as 0, which is refused for bar and beat but valid as a tick: "1.1."
    // becomes 1.01.000.
    const int32_t b = leadingInteger(str);
    const int32_t bt = leadingInteger(firstPoint + 1);
    const int32_t t = leadingInteger(secondPoint + 1);
    const int32_t ticksPerBeat = 480 / denominator;
    if (b < 1 || bt < 1 || bt > numerator || t < 0 || t > ticksPerBeat - 1)
        return false;
    const double start = (b - 1.0) * 4.0 * numerator / denominator;
    // In 4/4, "2.03.060" gives (60 + 120 * (2 + 4)) / 120 = 6.5, with its bar starting at 4.
    // Working in double keeps a huge bar number from overflowing before the limit check.
    const double at = (t + static_cast<double>(ticksPerBeat) * (bt - 1 + numerator * (b - 1.0))) / 120.0;
    if (at > kMaxQuarterNotes)
        return false;
    bar = b;
    beat = bt;
    tick = t;
    barStart = start;
    position = at;
    std::snprintf(text, sizeof(text), "%d.%02d.%03d", bar, beat, tick);
    return true;
}

bool MusicalPosition::fromQuarterNotes(double x)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(x >= 0.0) || std::isinf(x) || !isValidSignature(numerator, denominator))
        return false;
    x = std::min(x, kMaxQuarterNotes);
    const double barLength = 4.0 * numerator / denominator;
    // The shortest bar, 1/32, lasts 0.125 quarter notes, so at most 800000000 bars are counted and
    // adding 1 still fits 32 bits.
    const int64_t bars = *convertClamped<int64_t>(x / barLength, int64_t(0),
                                                 int64_t(kMaxQuarterNotes / barLength));
    const double wholeBars = static_cast<double>(bars);
    barStart = wholeBars * barLength;
    bar = static_cast<int32_t>(bars) + 1;
    const double beats = numerator * (x - barStart) / barLength;
    // The clamp keeps a rounding error at a bar's edge from giving a beat outside the bar.
    const int32_t beatIndex = *convertClamped<int32_t>(beats, 0, numerator - 1);
    beat = beatIndex + 1;
    tick = *convertClamped<int32_t>((beats - beatIndex) * (480 / denominator), 0, 480 / denominator - 1);
    position = x;
    std::snprintf(text, sizeof(text), "%d.%02d.%03d", bar, beat, tick);
    return true;
}

} // namespace tarvik
