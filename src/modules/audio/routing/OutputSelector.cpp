#include "modules/audio/routing/OutputSelector.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/routing/SelectorMath.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

OutputSelector::OutputSelector(uint32_t count, bool stereo)
    : n_(count), stereo_(stereo), written_(stereo ? 2 * count : count, 0)
{
    if (stereo)
        typeId = "com.tarvik.OutputSelectorS_" + std::to_string(count);
    else
        typeId = count == 8 ? "com.tarvik.OutputSelector" : "com.tarvik.OutputSelector_" + std::to_string(count);
    displayName = "Output Selector";
    setChannels(SignalSample, stereo ? 3 : 2, stereo ? 2 * count : count);
    auto* interpolation = new Parameter(this, 0, "Interpolation", 0.0, 0.0, 1.0, 1.0, toGUIKind(Control::Choice), true,
                                        "", 0, Parameter::CurveLinear);
    interpolation->addChoices({"Pan", "Linear"});
    addParameter(interpolation);
    capabilityFlags |= FlagStepByStep;
}

void OutputSelector::nameConnectors()
{
    if (stereo_) {
        inputPins[0].name = "Left Input";
        inputPins[1].name = "Right Input";
        for (uint32_t k = 1; k <= n_; ++k) {
            outputPins[2 * (k - 1)].name = SelectorMath::pinName("%s %u %s", "Output ", k, "Left");
            outputPins[2 * (k - 1) + 1].name = SelectorMath::pinName("%s %u %s", "Output ", k, "Right");
        }
    } else {
        inputPins[0].name = "Audio Input";
    }
    inputPins[stereo_ ? 2 : 1].name = SelectorMath::pinName("Output to use [1,%u]", n_);
}

void OutputSelector::parameterChanged(int32_t id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id != 0 && id != AllParameters)
        return;
    int value = 0;
    if (Parameter* q = getParameter(0))
        q->getValue(value);
    interpolation_.store(value, std::memory_order_relaxed);
}

bool OutputSelector::weights(double s, uint32_t& k, double& lower, double& upper) const
{
    const SelectorMath::Selection sel = SelectorMath::select(s);
    k = sel.k;
    if (k == 0 || k > n_)
        return false;
    upper = -1.0;
    if (sel.f > 0.0) {
        if (interpolation_.load(std::memory_order_relaxed) == 1) {
            lower = 1.0 - sel.f;
            upper = sel.f;
        } else {
            lower = std::cos(sel.f * SelectorMath::kHalfPi);
            upper = std::sin(sel.f * SelectorMath::kHalfPi);
        }
        if (k > n_ - 1)
            upper = -1.0;
    } else {
        lower = 1.0;
    }
    return true;
}

void OutputSelector::process()
{
    const uint32_t bs = dspInfo->bufferSize;
    const uint32_t channels = stereo_ ? 2 : 1;
    const uint32_t outputs = n_ * channels;
    for (uint32_t o = 0; o < outputs; ++o) {
        if (written_[o] && outputPins[o].connections >= 1) {
            std::fill(sampleOut[o], sampleOut[o] + bs, Sample(0));
            written_[o] = 0;
        }
    }
    const Sample* selection = sampleInPtr[channels];
    for (uint32_t i = 0; i < bs; ++i) {
        uint32_t k = 0;
        double lower = 0.0;
        double upper = 0.0;
        if (!weights(selection[i], k, lower, upper))
            continue;
        for (uint32_t c = 0; c < channels; ++c) {
            const double x = sampleInPtr[c][i];
            const uint32_t lo = (k - 1) * channels + c;
            sampleOut[lo][i] = static_cast<Sample>(lower * x);
            written_[lo] = 1;
            if (upper >= 0.0) {
                sampleOut[lo + channels][i] = static_cast<Sample>(upper * x);
                written_[lo + channels] = 1;
            }
        }
    }
}

void OutputSelector::processSample()
{
    const uint32_t channels = stereo_ ? 2 : 1;
    const uint32_t outputs = n_ * channels;
    for (uint32_t o = 0; o < outputs; ++o) {
        if (written_[o] && outputPins[o].connections >= 1) {
            sampleOutStep[o] = 0;
            written_[o] = 0;
        }
    }
    uint32_t k = 0;
    double lower = 0.0;
    double upper = 0.0;
    if (!weights(sampleInStep[channels], k, lower, upper))
        return;
    for (uint32_t c = 0; c < channels; ++c) {
        const double x = sampleInStep[c];
        const uint32_t lo = (k - 1) * channels + c;
        sampleOutStep[lo] = static_cast<Sample>(lower * x);
        written_[lo] = 1;
        if (upper >= 0.0) {
            sampleOutStep[lo + channels] = static_cast<Sample>(upper * x);
            written_[lo + channels] = 1;
        }
    }
}

} // namespace tarvik
