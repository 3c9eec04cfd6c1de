/*
 * Reads the selection input afresh for every sample, turns it into a Pick and mixes at most two
 * neighbouring inputs by it. pick does the work that depends on the selection alone, so both
 * channels of a stereo pair share one result, and mix applies it per channel. Both processing
 * paths go through these two helpers and share the sine cache.
 */
#include "modules/audio/routing/InputSelector.h"

#include "model/module/TypeIdForSize.h"
#include "modules/audio/routing/SelectorMath.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tarvik {

// lastAngle_ starts at a value no angle can reach, so the first fractional "Pan" pick has to fill
// the cache.
InputSelector::InputSelector(uint32_t count, bool stereo)
    : n_(count), stereo_(stereo), lastAngle_(std::numeric_limits<double>::max())
{
    declare(typeIdForSize(kTypeIds, {count, stereo}, {16u, stereo}, count), "Input Selector").addFlags(FlagStepByStep);
    std::vector<std::string> inputs;
    for (uint32_t k = 1; k <= n_; ++k) {
        if (stereo_) {
            inputs.push_back(SelectorMath::pinName("%s%u %s", "Input ", k, "Left"));
            inputs.push_back(SelectorMath::pinName("%s%u %s", "Input ", k, "Right"));
        } else {
            inputs.push_back(SelectorMath::pinName("%s%u", "Input ", k));
        }
    }
    // The selection must stay the last input, since both paths find it at index n_ * channels,
    // right after the audio inputs.
    inputs.push_back(SelectorMath::pinName("Input to use [1,%u]", n_));
    pins(SignalSample, std::move(inputs), std::vector<std::string>(stereo ? 2 : 1));
    param(Interpolation, "Interpolation").choices({"Pan", "Linear"});
}

InputSelector::Pick InputSelector::pick(double s, int32_t law)
{
    const SelectorMath::Selection sel = SelectorMath::select(s);
    // Starts as a whole selection: law -1 makes mix return the lower input untouched.
    Pick p{sel.k <= n_, sel.k, -1, sel.f, 1.0, 0.0};
    if (!p.heard || sel.f == 0.0)
        return p;
    p.law = law;
    if (p.law != InterpolationLinear) {
        const double angle = sel.f * SelectorMath::kHalfPi;
        // A selection that holds still costs one compare per sample instead of a sine and a
        // cosine.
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
    // With k = 2 and f = 0.25 this gives 0.75 of input 2 plus 0.25 of input 3; the "Pan" law
    // weighs them about 0.924 and 0.383.
    if (p.law == InterpolationLinear)
        return lo + (up - lo) * p.f;
    return p.upperWeight * up + p.lowerWeight * lo;
}

void InputSelector::process()
{
    const uint32_t bs = blockSize();
    const uint32_t channels = stereo_ ? 2 : 1;
    const int32_t law = param(Interpolation).choice();
    const Sample* selection = in(n_ * channels);
    for (uint32_t i = 0; i < bs; ++i) {
        const Pick p = pick(selection[i], law);
        for (uint32_t c = 0; c < channels; ++c) {
            double y = 0.0;
            if (p.heard) {
                // Input k (1-based) is the lower one when k >= 1; k + 1 the upper when k < n.
                const double lo = p.k >= 1 ? double(in((p.k - 1) * channels + c)[i]) : 0.0;
                // For k = n the upper side must be 0: in mono, index n is the selection input
                // itself, which would otherwise be mixed into the audio.
                const double up = p.k < n_ ? double(in(p.k * channels + c)[i]) : 0.0;
                y = mix(p, lo, up);
            }
            out(c)[i] = static_cast<Sample>(y);
        }
    }
}

void InputSelector::processSample()
{
    const uint32_t channels = stereo_ ? 2 : 1;
    const Pick p = pick(stepIn(n_ * channels), param(Interpolation).choice());
    for (uint32_t c = 0; c < channels; ++c) {
        double y = 0.0;
        if (p.heard) {
            // k = 0 takes silence as its lower side, so a selection between 0 and 1 fades input 1
            // in. The test also keeps the unsigned k - 1 from wrapping.
            const double lo = p.k >= 1 ? double(stepIn((p.k - 1) * channels + c)) : 0.0;
            const double up = p.k < n_ ? double(stepIn(p.k * channels + c)) : 0.0;
            y = mix(p, lo, up);
        }
        stepOut(c) = static_cast<Sample>(y);
    }
}

} // namespace tarvik
