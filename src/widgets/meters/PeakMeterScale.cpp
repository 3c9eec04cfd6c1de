#include "widgets/meters/PeakMeterScale.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {
int rowOf(float level, int height)
{
    // NaN or a negative level reads as silence.
    float clamped = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    return static_cast<int>((1.0f - std::cbrt(clamped)) * height);
}
} // namespace

int PeakMeterScale::firstLitRow(float level, int height)
{
    return rowOf(level, height);
}

int PeakMeterScale::holdRow(float hold, int height)
{
    int r = rowOf(hold, height);
    return r < height - 1 ? r : -1;
}

} // namespace tarvik
