#pragma once

namespace tarvik {

// The process-wide 512-point sine table of the oscillators: point k holds
// sin(2 pi k / 512) rounded to single precision and the single-precision
// slope to the next point. A guard point at 512 (value 0, slope 0) lets a
// position of exactly 512 be read without leaving the table.
//
// Built once, on first use (thread-safe); read-only afterwards, any thread.
class SineTable {
public:
    static constexpr int kPoints = 512;

    struct Point {
        float value;
        float slope;
    };

    // The kPoints + 1 points.
    static const Point* points();

    // Linear reading at a position in [0, 512]; positions outside are
    // brought to the nearest end.
    static double lookup(double position)
    {
        const Point* t = points();
        if (!(position > 0.0))
            return t[0].value;
        if (position >= kPoints)
            return t[kPoints].value;
        const int k = static_cast<int>(position);
        return static_cast<double>(t[k].value) + (position - k) * static_cast<double>(t[k].slope);
    }
};

} // namespace tarvik
