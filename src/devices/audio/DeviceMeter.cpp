/*
 * Folds one block of samples into a running meter record: a single scan finds the peak, which then
 * drives the level, its maximum, the clip flag and the timed hold.
 */
#include "devices/audio/DeviceMeter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tarvik {

void updateDeviceMeter(PinMeter& meter, const Sample* block, uint32_t frames, double sampleRate)
{
    double peak = 0.0;
    double signedPeak = 0.0;
    // A null block skips the scan and counts as silence, so the level still decays and the hold
    // still ages.
    for (uint32_t i = 0; block && i < frames; ++i) {
        const double a = std::fabs(static_cast<double>(block[i]));
        if (a > peak) {
            peak = a;
            signedPeak = block[i];
        }
    }
    // 480 frames at 48000 Hz give 0.5^0.1, about 0.933.
    const double decay = std::pow(0.5, 10.0 * frames / sampleRate);
    const double m = std::min(peak, static_cast<double>(FLT_MAX));
    meter.extreme = static_cast<float>(signedPeak);
    if (peak > 1.0001)
        meter.clipped = 1;
    if (m > meter.level)
        meter.level = static_cast<float>(m);
    else
        meter.level = static_cast<float>(meter.level * decay);
    if (meter.level > meter.maxLevel)
        meter.maxLevel = meter.level;
    if (m > meter.holdLevel) {
        meter.holdLevel = static_cast<float>(m);
        meter.holdTime = 0.0;
    }
    meter.holdTime += frames / sampleRate;
    if (meter.holdTime >= 1.0)
        meter.holdLevel = 0.0f;
    meter.updated = 1;
}

} // namespace tarvik
