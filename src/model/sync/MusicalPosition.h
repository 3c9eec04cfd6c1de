#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// A musical position: quarter notes from the start and its bar.beat.tick
// form ("%d.%02d.%03d"). A quarter note has 120 ticks, so a beat has
// 480 / denominator ticks (integer division). The owner sets numerator and
// denominator before converting; conversions refuse a signature that is not
// valid (isValidSignature). Positions run from 0 to kMaxQuarterNotes, so that
// bars, beats and ticks always fit their fields. Plain value; no thread
// rules of its own.
struct MusicalPosition {
    // The last position there is (about 19 months at 60 BPM): bars of the
    // shortest signature still count well within 32 bits.
    static constexpr double kMaxQuarterNotes = 1e8;

    int32_t bar = 1;
    int32_t beat = 1;
    int32_t tick = 0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    double position = 0.0;  // quarter notes
    double barStart = 0.0;  // start of `bar` in quarter notes
    char text[32] = "1.01.000";

    // Parses "bar.beat.tick". Fails (changing nothing) on a missing text or
    // point, a bar below 1 or past kMaxQuarterNotes, a beat outside
    // 1..numerator or a tick outside 0..the beat's last.
    bool fromString(const char* str);
    bool fromString(const std::string& str) { return fromString(str.c_str()); }
    // Fills every field from x, taking positions past kMaxQuarterNotes as the
    // last one. Fails (changing nothing) when x is not a number, infinite or
    // negative.
    bool fromQuarterNotes(double x);
    // fromQuarterNotes, for callers that need no answer.
    void setPPQ(double x) { fromQuarterNotes(x); }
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
