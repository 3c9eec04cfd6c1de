#pragma once
#include "model/tables/NoteFrequencyTable.h"

#include <cmath>
#include <cstdint>

namespace tarvik::note_rule {

// The equal-tempered MIDI note nearest to f Hz (note 69 at 440 Hz, an exact
// half rounding up), or -1 when f has none: zero, negative, not a number, or
// past note 127 (from about 12911 Hz). Checked as a double before it becomes
// an integer, so no input can overflow the conversion.
inline int32_t noteOf(float f)
{
    const double hz = static_cast<double>(f);
    if (!(hz > 0.0))
        return -1;
    const double n = std::floor(std::log(hz * 0.14545454545454545) * 17.312340490667548 - 2.5);
    if (!(n >= 0.0 && n <= 127.0))
        return -1;
    return static_cast<int32_t>(n);
}

// The shared equal-tempered frequency of note n (0 .. 127).
inline float noteFrequency(int32_t n)
{
    return noteFrequencyTable()[static_cast<size_t>(n)];
}

// The deviation of f from note n in cents: the quotient in floats, the
// logarithm in doubles.
inline float centsOf(float f, int32_t n)
{
    const float ratio = f / noteFrequency(n);
    return static_cast<float>(std::log10(static_cast<double>(ratio)) * 3986.313713864835);
}

} // namespace tarvik::note_rule
