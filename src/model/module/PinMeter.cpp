/*
 * Folds one block of samples into a connector's meter record; clipped and updated are only ever
 * raised here.
 */
#include "model/module/PinMeter.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tarvik {

void updatePinMeter(PinMeter& m, const Sample* x, const DSPInfo& dsp)
{
    double peak = 0.0;
    double extreme = 0.0;
    if (x) {
        for (uint32_t k = 0; k < dsp.bufferSize; ++k) {
            const double a = std::fabs(static_cast<double>(x[k]));
            if (a > peak) {
                peak = a;
                extreme = x[k];
            }
        }
    }
    // At 48000 Hz and 480 samples there are 100 blocks a second: the factor is 0.5^0.1, about
    // 0.933, and ten blocks halve the level.
    const double decay = std::pow(0.5, 10.0 / (dsp.sampleRate / dsp.bufferSize));
    const double p = std::min(peak, static_cast<double>(FLT_MAX));
    m.extreme = static_cast<float>(extreme);
    if (peak > 1.0001)
        m.clipped = 1;
    if (p > m.level)
        m.level = static_cast<float>(p);
    else
        m.level = static_cast<float>(m.level * decay);
    if (m.level > m.maxLevel)
        m.maxLevel = m.level;
    if (p > m.holdLevel) {
        m.holdLevel = static_cast<float>(p);
        m.holdTime = 0.0;
    }
    m.holdTime += dsp.bufferDuration;
    // Once the hold drops to zero, the next block that is not silent raises it again.
    if (m.holdTime >= 1.0)
        m.holdLevel = 0.0f;
    m.updated = 1;
}

} // namespace tarvik
