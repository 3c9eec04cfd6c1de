#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tarvik::speech {

// One phoneme of a tune text: its symbol, duration and pitch points
// (percent of the item, Hz).
struct TuneItem {
    std::string symbol;
    double durationMs = 0.0;
    std::vector<std::pair<double, double>> pitch;

    // The pitch at a fraction (0..1) of the item, linear between points;
    // 0 without points.
    double pitchAt(double fraction) const;
};

// Reads the items of a tune text: embedded commands "[[...]]" are skipped,
// items are "<symbol> {D <ms>; P <hz>:<pct> ...}" separated by white space
// or line ends; malformed items are left out. Durations are bounded to
// kMaxDurationMs and at most kMaxItems items are read.
class TuneItems {
public:
    static constexpr double kMaxDurationMs = 60000.0;
    static constexpr size_t kMaxItems = 4096;
    static std::vector<TuneItem> parse(const std::string& text);
};

} // namespace tarvik::speech
