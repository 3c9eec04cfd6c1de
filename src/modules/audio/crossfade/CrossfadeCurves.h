#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// The nine gain curves of the crossfaders. v is the fade position, 0 for the
// first pair and 1 for the second; gain A weights the first pair, gain B the
// second. "Cos" and "Sin" take the angle v * pi/2, "Linear" is 1 - v (A) or
// v (B), "Pow" the square root of the same (0 where its argument is not
// positive). Positions outside 0..1 follow the formulas. Pure; any thread.
class CrossfadeCurves {
public:
    static constexpr int32_t kTypeCount = 9;
    static constexpr double kHalfPi = 1.5707963267948966;
    static constexpr double kQuarterPi = 0.7853981633974483;

    // An unknown type gives silence on both pairs.
    static void gains(int32_t type, double v, double& a, double& b);
    // "Cos/Sin", "Linear/Linear", ... in index order (untranslated).
    static const std::vector<std::string>& typeNames();
};

} // namespace tarvik
