/*
 * Compares a rate exactly with the listed rates, or with both ends of a range; an empty list
 * refuses every rate.
 */
#include "devices/manager/AudioDeviceRecord.h"

namespace tarvik {

bool AudioDeviceRecord::acceptsRate(uint32_t rate) const
{
    const double r = rate;
    if (numSampleRates == -1)
        return sampleRates[0] <= r && r <= sampleRates[1];
    const int32_t n = numSampleRates < kMaxSampleRates ? numSampleRates : kMaxSampleRates;
    for (int32_t i = 0; i < n; ++i)
        if (sampleRates[i] == r)
            return true;
    return false;
}

} // namespace tarvik
