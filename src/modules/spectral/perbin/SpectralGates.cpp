/*
 * Zeroes the bins whose value falls outside a band set by two bounds, for magnitude or for
 * frequency streams. Both process methods run one block behind their parameters: they read the new
 * bounds, filter with the pair kept from the block before, and store the new pair last. The
 * frequency side also ties its bounds to the sample rate, on initialization, on changed DSP
 * settings and when the second bound is set.
 */
#include "modules/spectral/perbin/SpectralGates.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace {
inline float gateBin(float v, float c1, float c2)
{
    // Only NaN differs from itself. Without this test a NaN would fail both comparisons below and
    // come out as 0.
    if (v != v)
        return v;
    // The bounds are sorted for each bin because they may cross during a sweep: from 0 and 100
    // towards 100 and 0 they swap order halfway through the frame.
    const float lo = std::min(c1, c2);
    const float hi = std::max(c1, c2);
    return lo <= v && v <= hi ? v : 0.0f;
}
} // namespace

MagnitudeGate::MagnitudeGate()
{
    declare(kTypeId, "Magnitude Gate");
    pins(SignalMagnitude, 1, 1);
    param(ParamBound1, "Bound 1").range(0, 1).value(0).step(0.01).unit("").decimals(3).control(Control::Slider);
    param(ParamBound2, "Bound 2").range(0, 1).value(1).step(0.01).unit("").decimals(3).control(Control::Slider);
}

void MagnitudeGate::process()
{
    const double b1 = param(ParamBound1).value();
    const double b2 = param(ParamBound2).value();
    const float c1 = previous1_, c2 = previous2_;
    const uint32_t n = dsp().fftBins;
    const auto& in = magnitudePorts().in(0);
    auto& out = magnitudePorts().out(0);
    for (size_t i = 0; i < out.size(); ++i)
        for (uint32_t j = 0; j < n; ++j)
            out[i][j] = gateBin(in[i][j], c1, c2);
    previous1_ = static_cast<float>(b1);
    previous2_ = static_cast<float>(b2);
}

FrequencyGate::FrequencyGate()
{
    declare(kTypeId, "Frequency Gate");
    pins(SignalFrequency, 1, 1);
    param(ParamBound1, "Bound 1").range(0, 96000).value(0).step(0.01).unit("Hz").decimals(3).control(
        Control::Slider);
    // A bound set past the Nyquist frequency is put back to it and shown.
    param(ParamBound2, "Bound 2")
        .range(0, 96000)
        .value(96000)
        .step(0.01)
        .unit("Hz")
        .decimals(3)
        .control(Control::Slider)
        .onChange([this](Parameter* p) {
            // True only when the value was really lowered, so an in-range setting triggers no
            // further refresh or update.
            if (p && lowerBound2ToNyquist()) {
                refreshWindow(ParamBound2);
                fireParameterUpdate(getParameter(ParamBound2), false);
            }
        });
}

void FrequencyGate::initialize()
{
    if (!getDSPInfo())
        return;
    const double nyquist = dsp().sampleRate / 2.0;
    Parameter* bound1 = getParameter(ParamBound1);
    Parameter* bound2 = getParameter(ParamBound2);
    if (!bound1 || !bound2)
        return;
    bound1->setMax(nyquist);
    bound2->setMax(nyquist);
    char text[64];
    std::snprintf(text, sizeof text, "%f", nyquist);
    bound2->setDefaultText(text);
    lowerBound2ToNyquist();
}

bool FrequencyGate::lowerBound2ToNyquist()
{
    Parameter* bound2 = getParameter(ParamBound2);
    if (!getDSPInfo() || !bound2)
        return false;
    const double nyquist = dsp().sampleRate / 2.0;
    double current = 0.0;
    if (!bound2->getValue(current) || !(current > nyquist))
        return false;
    bound2->setValue(nyquist);
    return true;
}

void FrequencyGate::dspInfoChanged()
{
    initialize();
}

void FrequencyGate::process()
{
    const double b1 = param(ParamBound1).value();
    const double b2 = param(ParamBound2).value();
    const float p1 = previous1_, p2 = previous2_;
    const uint32_t n = dsp().fftBins;
    const double bins = static_cast<double>(static_cast<float>(n));
    // Step per bin. Moving from 0 to 1000 over 4 bins tests against 0, 250, 500 and 750; the new
    // bound itself is first used at bin 0 of the next block.
    const float s1 = static_cast<float>((b1 - p1) / bins);
    const float s2 = static_cast<float>((b2 - p2) / bins);
    const auto& in = frequencyPorts().in(0);
    auto& out = frequencyPorts().out(0);
    for (size_t i = 0; i < out.size(); ++i) {
        // Every frame restarts at the old bounds, so all frames of a block get the same sweep.
        float c1 = p1, c2 = p2;
        for (uint32_t j = 0; j < n; ++j) {
            out[i][j] = gateBin(in[i][j], c1, c2);
            c1 += s1;
            c2 += s2;
        }
    }
    previous1_ = static_cast<float>(b1);
    previous2_ = static_cast<float>(b2);
}

} // namespace tarvik
