/*
 * Runs a one-pole low-pass whose coefficient follows a time input sample by sample; block and step
 * processing share smooth() and continue from the same state.
 */
#include "modules/audio/envelopes/BasicSmoother.h"

#include "modules/audio/common/ModuleMath.h"

#include <cmath>

namespace tarvik {

BasicSmoother::BasicSmoother()
{
    declare(kTypeId, "Smoother (basic)").addFlags(FlagStepByStep).window(GUINone);
    pins(SignalSample, {"", "Smooth time in samples"}, {""});
}

inline double BasicSmoother::smooth(Sample x, Sample time)
{
    const double n = time;
    // A not-a-number time never equals the cache, so it is converted at every sample until a real
    // number replaces it.
    if (n != cachedTime_) {
        // Zero, negative and not-a-number times give 0; a coefficient above 1
        // would make the filter unstable.
        coefficient_ = ModuleMath::decayCoefficient(n);
        cachedTime_ = n;
    }
    // A non-finite sample counts as 0, because it would otherwise stay in state_ through the
    // feedback.
    const double v = std::isfinite(x) ? double(x) : 0.0;
    // From state 0 with input 1 and coefficient 0.5 this gives 0.5, then 0.75.
    state_ = (state_ - v) * coefficient_ + v;
    return state_;
}

void BasicSmoother::process()
{
    const uint32_t n = blockSize();
    const Sample* x = in(Signal);
    const Sample* t = in(Time);
    Sample* y = out(Output);
    for (uint32_t k = 0; k < n; ++k)
        y[k] = static_cast<Sample>(smooth(x[k], t[k]));
    state_ = ModuleMath::flushState(state_);
}

void BasicSmoother::processSample()
{
    stepOut(Output) = static_cast<Sample>(smooth(stepIn(Signal), stepIn(Time)));
    state_ = ModuleMath::flushState(state_);
}

} // namespace tarvik
