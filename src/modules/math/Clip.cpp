/*
 * Limits a signal or value events to two bounds, with the same clip function behind the block,
 * event and single-step paths.
 */
#include "modules/math/Clip.h"

#include <tuple>

namespace tarvik {

Clip::Clip(int discrete) : discrete_(discrete)
{
    discrete_ = declareForm(discrete, kTypeIds, "Clip", {""}, {""}, {.sample = FlagStepByStep, .removed = FlagRandomize});
    for (const auto& [id, name, value] : {std::tuple{LowerBound, "Lower Bound", -1.0},
                                         std::tuple{HigherBound, "Higher Bound", 1.0}})
        param(id, name)
            .range(-3.4028234663852886e38, 3.4028234663852886e38)
            .value(value)
            .step(0.01)
            .decimals(3)
            .control(Control::TextBox)
            .userRange(-10000, 10000)
            .defaultUserRange(-10000, 10000);
}

void Clip::process()
{
    // Both bounds are read once here and hold for the whole block, whereas processSample reads
    // them on each step.
    const double lo = param(LowerBound).value();
    const double hi = param(HigherBound).value();
#ifdef NODLET_DISCRETE
    if (discrete_) {
        mapValueEvents(Input, Output, false, [&](double x) { return clip(x, lo, hi); });
        return;
    }
#endif
    const uint32_t n = blockSize();
    const Sample* x = in(Input);
    Sample* y = out(Output);
    // A NaN input fails both comparisons in clip and passes through unchanged.
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(clip(x[i], lo, hi));
}

void Clip::processSample()
{
    // The discrete form has no sample output to write, so a step does nothing there.
    if (!discrete_)
        stepOut(Output) = static_cast<Sample>(clip(stepIn(Input), param(LowerBound).value(), param(HigherBound).value()));
}

} // namespace tarvik
