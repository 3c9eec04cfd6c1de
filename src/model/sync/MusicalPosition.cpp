#include "model/sync/MusicalPosition.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvik {

bool MusicalPosition::isValidSignature(int32_t num, int32_t den)
{
    if (num < 1 || num > 64)
        return false;
    return den == 1 || den == 2 || den == 4 || den == 8 || den == 16 || den == 32;
}

bool MusicalPosition::fromString(const char* str)
{
    if (!str || denominator < 1)
        return false;
    const char* firstPoint = std::strchr(str, '.');
    if (!firstPoint)
        return false;
    const char* secondPoint = std::strchr(firstPoint + 1, '.');
    if (!secondPoint)
        return false;
    const int32_t b = static_cast<int32_t>(std::strtol(str, nullptr, 10));
    const int32_t bt = static_cast<int32_t>(std::strtol(firstPoint + 1, nullptr, 10));
    const int32_t t = static_cast<int32_t>(std::strtol(secondPoint + 1, nullptr, 10));
    const int32_t ticksPerBeat = 480 / denominator;
    if (bt > numerator || t > ticksPerBeat - 1)
        return false;
    bar = b;
    beat = bt;
    tick = t;
    barStart = (b - 1) * 4.0 * numerator / denominator;
    position = (t + static_cast<double>(ticksPerBeat) * (bt - 1 + numerator * (b - 1.0))) / 120.0;
    std::snprintf(text, sizeof(text), "%d.%02d.%03d", bar, beat, tick);
    return true;
}

void MusicalPosition::fromQuarterNotes(double x)
{
    const double barLength = 4.0 * numerator / denominator;
    const double wholeBars = static_cast<double>(static_cast<int64_t>(x / barLength));
    barStart = wholeBars * barLength;
    bar = static_cast<int32_t>(wholeBars) + 1;
    const double beats = numerator * (x - barStart) / barLength;
    const int32_t beatIndex = static_cast<int32_t>(beats);
    beat = beatIndex + 1;
    tick = static_cast<int32_t>((beats - beatIndex) * (480 / denominator));
    position = x;
    std::snprintf(text, sizeof(text), "%d.%02d.%03d", bar, beat, tick);
}

} // namespace tarvik
