#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// A musical position: quarter notes from the start and its bar.beat.tick
// form ("%d.%02d.%03d"). A quarter note has 120 ticks, so a beat has
// 480 / denominator ticks (integer division). The owner sets numerator and
// denominator before converting. Plain value; no thread rules of its own.
struct MusicalPosition {
    int32_t bar = 1;
    int32_t beat = 1;
    int32_t tick = 0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    double position = 0.0;  // quarter notes
    double barStart = 0.0;  // start of `bar` in quarter notes
    char text[32] = "1.01.000";

    // Parses "bar.beat.tick". Fails (changing nothing) on a missing text or
    // point, a beat above the numerator or a tick above the beat's last.
    bool fromString(const char* str);
    bool fromString(const std::string& str) { return fromString(str.c_str()); }
    // Fills every field from x; x must be 0 or more.
    void fromQuarterNotes(double x);
    // fromQuarterNotes when x >= 0; a negative x leaves the record alone.
    void setPPQ(double x)
    {
        if (x >= 0)
            fromQuarterNotes(x);
    }
    // Takes a new time signature and re-expresses the same position in it.
    void setSignature(int32_t num, int32_t den)
    {
        numerator = num;
        denominator = den;
        setPPQ(position);
    }

    double getPPQ() const { return position; }
    double getPPQLastBar() const { return barStart; }

    // Numerator 1 to 64, denominator 1, 2, 4, 8, 16 or 32.
    static bool isValidSignature(int32_t num, int32_t den);
};

} // namespace tarvik
