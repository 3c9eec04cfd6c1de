/*
 * Copies its input to its output block by block and updates one level record per channel from the
 * copied samples.
 */
#include "modules/monitors/AudioLevelMeter.h"

#include "model/context/DSPInfo.h"

namespace tarvik {

AudioLevelMeter::AudioLevelMeter()
{
    declare(kTypeId, "Level Meter").removeFlags(FlagDefault4 | FlagRandomize | FlagPresets);
    pins(SignalSample, kChannels, kChannels);
}

void AudioLevelMeter::initialize()
{
    // Assigning replaces the records, so it happens just when the channel count differs; a
    // repeated initialize keeps the levels and the pointers that channel() gave out.
    if (meters_.size() != getNumInputs(SignalSample))
        meters_.assign(getNumInputs(SignalSample), LevelMeterChannel{});
}

void AudioLevelMeter::process()
{
    const uint32_t n = blockSize();
    for (size_t c = 0; c < meters_.size(); ++c) {
        const Sample* x = in(static_cast<int>(c));
        Sample* y = out(static_cast<int>(c));
        for (uint32_t k = 0; k < n; ++k)
            y[k] = x[k];
        updatePinMeter(meters_[c], y, *getDSPInfo());
    }
}

} // namespace tarvik
