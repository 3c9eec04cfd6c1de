/*
 * Holds a sounding spectrum by letting each bin's magnitude decay until a louder input replaces
 * it. The output frames double as memory: process compares each new magnitude with what the last
 * block left there, so nothing else may clear or reuse them between blocks. The matching
 * frequencies sit in a table that is rebuilt, zeroed, on initialization and on changed DSP
 * settings.
 */
#include "modules/spectral/perbin/SpectralSustain.h"

#include "model/context/DSPInfo.h"

#include <cstring>
#include <new>

namespace tarvik {

SpectralSustain::SpectralSustain()
{
    declare(kTypeId, "Spectral Sustain");
    pins(SignalSample, {"Sustain Gate Input", "Reset Trigger Input"}, {});
    pins(SignalFrequency, 1, 1);
    pins(SignalMagnitude, 1, 1);
    param(ParamMagnitude, "Magnitude multiplier").range(0, 1.0).value(0.965).step(0.01).unit("x").decimals(3).control(
        Control::Slider);
    param(ParamFrequency, "Frequency multiplier").range(0, 2.0).value(1.0).step(0.01).unit("x").decimals(3).control(
        Control::Slider);
}

void SpectralSustain::makeTable()
{
    // Swapping with an empty vector gives the memory back, which clear would not. The sizes stay 0
    // until the new table exists, so a failed allocation leaves the pass-through state.
    std::vector<float>().swap(held_);
    heldFrames_ = heldBins_ = 0;
    if (!getDSPInfo())
        return;
    try {
        held_.assign(static_cast<size_t>(dsp().framesPerBlock) * dsp().fftBins, 0.0f);
        heldFrames_ = dsp().framesPerBlock;
        heldBins_ = dsp().fftBins;
    } catch (const std::bad_alloc&) {
        std::vector<float>().swap(held_);
    }
}

void SpectralSustain::initialize()
{
    makeTable();
}

void SpectralSustain::dspInfoChanged()
{
    makeTable();
}

void SpectralSustain::process()
{
    const uint32_t b = dsp().bufferSize;
    const Sample* gateIn = in(GateInput);
    const Sample* resetIn = in(ResetInput);
    bool gate = true, reset = false;
    for (uint32_t t = 0; t < b; ++t) {
        gate = gate && gateIn[t] == 1.0;
        reset = reset || resetIn[t] == 1.0;
    }
    const float mm = static_cast<float>(param(ParamMagnitude).value());
    const float fm = static_cast<float>(param(ParamFrequency).value());
    const uint32_t n = dsp().fftBins;
    const auto& freqIn = frequencyPorts().in(0);
    const auto& magIn = magnitudePorts().in(0);
    auto& freqOut = frequencyPorts().out(0);
    auto& magOut = magnitudePorts().out(0);
    // Without a table that fits, the spectrum passes through.
    const bool table = !held_.empty() && heldBins_ == n;
    for (size_t i = 0; i < magOut.size(); ++i) {
        const float* fi = freqIn[i];
        const float* mi = magIn[i];
        float* fo = freqOut[i];
        float* mo = magOut[i];
        if (reset) {
            std::memset(fo, 0, n * sizeof(float));
            std::memset(mo, 0, n * sizeof(float));
        }
        if (!gate || !table || i >= heldFrames_) {
            std::memcpy(fo, fi, n * sizeof(float));
            std::memcpy(mo, mi, n * sizeof(float));
            continue;
        }
        float* held = held_.data() + i * n;
        for (uint32_t j = 0; j < n; ++j) {
            const float m = mi[j];
            // Read before it is overwritten. A peak of 1.0 at multiplier 0.965 falls to 0.965,
            // then to about 0.931; an input of 0.95 takes over only after that second step.
            const float prev = mo[j];
            if (m > prev) {
                mo[j] = m;
                // Stored without the multiplier, so it is applied once and does not build up: 440
                // held at 2.0 gives 880 in every block, not 1760 in the next.
                held[j] = fi[j];
                fo[j] = fi[j] * fm;
            } else {
                mo[j] = prev * mm;
                fo[j] = held[j] * fm;
            }
        }
    }
}

} // namespace tarvik
