#include "modules/audio/routing/InputSelector.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/routing/SelectorMath.h"

#include <cmath>
#include <limits>

namespace tarvik {

InputSelector::InputSelector(uint32_t count, bool stereo)
    : n_(count), stereo_(stereo), lastAngle_(std::numeric_limits<double>::max())
{
    if (stereo)
        typeId = "com.tarvik.InputSelectorS_" + std::to_string(count);
    else
        typeId = count == 8 ? "com.tarvik.InputSelector" : "com.tarvik.InputSelector_" + std::to_string(count);
    displayName = "Input Selector";
    setChannels(SignalSample, (stereo ? 2 * count : count) + 1, stereo ? 2 : 1);
    auto* interpolation = new Parameter(this, 0, "Interpolation", 0.0, 0.0, 1.0, 1.0, toGUIKind(Control::Choice), true,
                                        "", 0, Parameter::CurveLinear);
    interpolation->addChoices({"Pan", "Linear"});
    addParameter(interpolation);
    capabilityFlags |= FlagStepByStep;
}

void InputSelector::nameConnectors()
{
    const uint32_t channels = stereo_ ? 2 : 1;
    for (uint32_t k = 1; k <= n_; ++k) {
        if (stereo_) {
            inputPins[2 * (k - 1)].name = SelectorMath::pinName("%s%u %s", "Input ", k, "Left");
            inputPins[2 * (k - 1) + 1].name = SelectorMath::pinName("%s%u %s", "Input ", k, "Right");
        } else {
            inputPins[k - 1].name = SelectorMath::pinName("%s%u", "Input ", k);
        }
    }
    inputPins[n_ * channels].name = SelectorMath::pinName("Input to use [1,%u]", n_);
}

void InputSelector::parameterChanged(int32_t id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id != 0 && id != AllParameters)
        return;
    int value = 0;
    if (Parameter* q = getParameter(0))
        q->getValue(value);
    interpolation_.store(value, std::memory_order_relaxed);
}

InputSelector::Pick InputSelector::pick(double s)
{
    const SelectorMath::Selection sel = SelectorMath::select(s);
    Pick p{sel.k <= n_, sel.k, -1, sel.f, 1.0, 0.0};
    if (!p.heard || sel.f == 0.0)
        return p;
    p.law = interpolation_.load(std::memory_order_relaxed);
    if (p.law != InterpolationLinear) {
        const double angle = sel.f * SelectorMath::kHalfPi;
        if (angle != lastAngle_) {
            cachedSin_ = std::sin(angle);
            cachedCos_ = std::cos(angle);
            lastAngle_ = angle;
        }
        p.lowerWeight = cachedCos_;
        p.upperWeight = cachedSin_;
    }
    return p;
}

double InputSelector::mix(const Pick& p, double lo, double up)
{
    if (p.law < 0)
        return lo;
    if (p.law == InterpolationLinear)
        return lo + (up - lo) * p.f;
    return p.upperWeight * up + p.lowerWeight * lo;
}

void InputSelector::process()
{
    const uint32_t bs = dspInfo->bufferSize;
    const uint32_t channels = stereo_ ? 2 : 1;
    const Sample* selection = sampleInPtr[n_ * channels];
    for (uint32_t i = 0; i < bs; ++i) {
        const Pick p = pick(selection[i]);
        for (uint32_t c = 0; c < channels; ++c) {
            double y = 0.0;
            if (p.heard) {
                // Input k (1-based) is the lower one when k >= 1; k + 1 the upper when k < n.
                const double lo = p.k >= 1 ? double(sampleInPtr[(p.k - 1) * channels + c][i]) : 0.0;
                const double up = p.k < n_ ? double(sampleInPtr[p.k * channels + c][i]) : 0.0;
                y = mix(p, lo, up);
            }
            sampleOut[c][i] = static_cast<Sample>(y);
        }
    }
}

void InputSelector::processSample()
{
    const uint32_t channels = stereo_ ? 2 : 1;
    const Pick p = pick(sampleInStep[n_ * channels]);
    for (uint32_t c = 0; c < channels; ++c) {
        double y = 0.0;
        if (p.heard) {
            const double lo = p.k >= 1 ? double(sampleInStep[(p.k - 1) * channels + c]) : 0.0;
            const double up = p.k < n_ ? double(sampleInStep[p.k * channels + c]) : 0.0;
            y = mix(p, lo, up);
        }
        sampleOutStep[c] = static_cast<Sample>(y);
    }
}

} // namespace tarvik
