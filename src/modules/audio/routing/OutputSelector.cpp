/*
 * Writes the input only to the outputs that the selection names at each sample and relies on
 * earlier clearing for the silence everywhere else. Each block or step first zeroes the cabled
 * outputs marked in written_, then writes and marks the selected ones again. weights turns a
 * selection into an output number and up to two gains for both paths, which also share the marks.
 */
#include "modules/audio/routing/OutputSelector.h"

#include "model/module/TypeIdForSize.h"
#include "modules/audio/routing/SelectorMath.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tarvik {

OutputSelector::OutputSelector(uint32_t count, bool stereo)
    : n_(count), stereo_(stereo), written_(stereo ? 2 * count : count, 0)
{
    declare(typeIdForSize(kTypeIds, {count, stereo}, {16u, stereo}, count), "Output Selector").addFlags(FlagStepByStep);
    std::vector<std::string> inputs;
    std::vector<std::string> outputs(stereo ? 2 * count : count);
    if (stereo) {
        inputs = {"Left Input", "Right Input"};
        for (uint32_t k = 1; k <= n_; ++k) {
            outputs[2 * (k - 1)] = SelectorMath::pinName("%s %u %s", "Output ", k, "Left");
            outputs[2 * (k - 1) + 1] = SelectorMath::pinName("%s %u %s", "Output ", k, "Right");
        }
    } else {
        inputs = {"Audio Input"};
    }
    inputs.push_back(SelectorMath::pinName("Output to use [1,%u]", n_));
    pins(SignalSample, std::move(inputs), std::move(outputs));
    param(Interpolation, "Interpolation").choices({"Pan", "Linear"});
}

// k counts outputs from 1. A selection below 1 has k = 0 and writes nothing, so output 1 is not
// faded in between 0 and 1.
bool OutputSelector::weights(double s, int32_t law, uint32_t& k, double& lower, double& upper) const
{
    const SelectorMath::Selection sel = SelectorMath::select(s);
    k = sel.k;
    if (k == 0 || k > n_)
        return false;
    // Real weights are never negative, so -1 can stand for "no upper output".
    upper = -1.0;
    if (sel.f > 0.0) {
        if (law == 1) {
            lower = 1.0 - sel.f;
            upper = sel.f;
        } else {
            // The squares of the two weights add up to 1, which keeps the summed power constant: f
            // = 0.5 gives about 0.707 on each side, where the linear law gives 0.5.
            lower = std::cos(sel.f * SelectorMath::kHalfPi);
            upper = std::sin(sel.f * SelectorMath::kHalfPi);
        }
        // The last output has no neighbour, but its own weight still falls: n + 0.5 under the
        // linear law leaves it at half level.
        if (k > n_ - 1)
            upper = -1.0;
    } else {
        lower = 1.0;
    }
    return true;
}

void OutputSelector::process()
{
    const uint32_t bs = blockSize();
    const uint32_t channels = stereo_ ? 2 : 1;
    const uint32_t outputs = n_ * channels;
    // This has to come before the sample loop, which writes selected instants only. An output used
    // in one block is zeroed in the next and then skipped while it stays unselected. An uncabled
    // output keeps its mark, so it is zeroed once a cable is there.
    for (uint32_t o = 0; o < outputs; ++o) {
        if (written_[o] && outputPins()[o].connections >= 1) {
            std::fill(out(o), out(o) + bs, Sample(0));
            written_[o] = 0;
        }
    }
    const int32_t law = param(Interpolation).choice();
    const Sample* selection = in(channels);
    for (uint32_t i = 0; i < bs; ++i) {
        uint32_t k = 0;
        double lower = 0.0;
        double upper = 0.0;
        if (!weights(selection[i], law, k, lower, upper))
            continue;
        for (uint32_t c = 0; c < channels; ++c) {
            const double x = in(c)[i];
            // Pairs are interleaved: k = 3 on the right channel of a stereo selector gives pin 5,
            // and its upper neighbour is pin 7.
            const uint32_t lo = (k - 1) * channels + c;
            out(lo)[i] = static_cast<Sample>(lower * x);
            written_[lo] = 1;
            if (upper >= 0.0) {
                out(lo + channels)[i] = static_cast<Sample>(upper * x);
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
        if (written_[o] && outputPins()[o].connections >= 1) {
            stepOut(o) = 0;
            written_[o] = 0;
        }
    }
    uint32_t k = 0;
    double lower = 0.0;
    double upper = 0.0;
    // Returning here leaves the cabled outputs at the zeros set above.
    if (!weights(stepIn(channels), param(Interpolation).choice(), k, lower, upper))
        return;
    for (uint32_t c = 0; c < channels; ++c) {
        const double x = stepIn(c);
        const uint32_t lo = (k - 1) * channels + c;
        stepOut(lo) = static_cast<Sample>(lower * x);
        written_[lo] = 1;
        if (upper >= 0.0) {
            stepOut(lo + channels) = static_cast<Sample>(upper * x);
            written_[lo + channels] = 1;
        }
    }
}

} // namespace tarvik
