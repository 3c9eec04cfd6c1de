/*
 * Maps a curve type and a fade position to a pair of gains by combining small per-side helpers.
 * The position is not clamped, so linear gains can leave 0..1.
 */
#include "modules/audio/crossfade/CrossfadeCurves.h"

#include <cmath>

namespace tarvik {

namespace {
inline double cosGain(double v)
{
    // cos(pi/2) is about 6e-17, not 0; the equal-power pair ends in silence.
    return v == 1.0 ? 0.0 : std::cos(v * CrossfadeCurves::kHalfPi);
}
inline double rawCos(double v)
{
    return std::cos(v * CrossfadeCurves::kHalfPi);
}
inline double sinGain(double v)
{
    return std::sin(v * CrossfadeCurves::kHalfPi);
}
// A negative or NaN w gives 0, where sqrt would return NaN. With type 4, v = 0.25 gives about
// 0.866 and 0.5.
inline double powGain(double w)
{
    return w > 0.0 ? std::sqrt(w) : 0.0;
}
} // namespace

void CrossfadeCurves::gains(int32_t type, double v, double& a, double& b)
{
    switch (type) {
    case 0: a = cosGain(v); b = sinGain(v); break;
    case 1: a = 1.0 - v; b = v; break;
    case 2: a = rawCos(v); b = v; break;
    case 3: a = 1.0 - v; b = sinGain(v); break;
    case 4: a = powGain(1.0 - v); b = powGain(v); break;
    case 5: a = powGain(1.0 - v); b = v; break;
    case 6: a = powGain(1.0 - v); b = sinGain(v); break;
    case 7: a = rawCos(v); b = powGain(v); break;
    case 8: a = 1.0 - v; b = powGain(v); break;
    default: a = 0.0; b = 0.0; break;
    }
}

const std::vector<std::string>& CrossfadeCurves::typeNames()
{
    // Listed in the order of the cases in gains: index 3, for example, pairs 1 - v with the sine.
    static const std::vector<std::string> names = {
        "Cos/Sin", "Linear/Linear", "Cos/Linear", "Linear/Sin", "Pow/Pow",
        "Pow/Linear", "Pow/Sin", "Cos/Pow", "Linear/Pow",
    };
    return names;
}

} // namespace tarvik
