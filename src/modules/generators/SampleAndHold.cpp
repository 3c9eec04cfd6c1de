/*
 * Captures the signal when the trigger makes the selected transition and repeats the captured
 * value otherwise. Both processing methods first consume a pending direction reset, then run the
 * same step routine, which keeps the arming, direction and held value between calls.
 */
#include "modules/generators/SampleAndHold.h"

namespace tarvik {

SampleAndHold::SampleAndHold()
{
    declare(kTypeId, "Sample and Hold").addFlags(FlagStepByStep);
    pins(SignalSample, {"", "Trigger Input"}, {""});
    param(TriggerType, "Trigger Type").choices({"Rising edge", "Falling edge", "Either edge"})
        .onChange([this] { directionReset_.store(true, std::memory_order_relaxed); });
}

void SampleAndHold::takeDirectionReset()
{
    // Relaxed order is enough, since the flag carries no other data with it.
    if (directionReset_.load(std::memory_order_relaxed) && directionReset_.exchange(false, std::memory_order_relaxed))
        direction_ = 1;
}

double SampleAndHold::step(int32_t edge, double x, double t)
{
    bool take = false;
    switch (edge) {
    case Rising:
        // NaN meets neither condition, so it neither takes nor arms.
        if (t > 0.0)
            take = armed_;
        else if (t <= 0.0)
            armed_ = true;
        break;
    case Falling:
        if (t < 0.0)
            take = armed_;
        else if (t >= 0.0)
            armed_ = true;
        break;
    default:
        // From direction 1, the triggers -1, 0, -2, 3 take on -1 and 3; zero does not flip the
        // direction.
        if (direction_ == 1 && t < 0.0) {
            direction_ = -1;
            take = true;
        } else if (direction_ == -1 && t > 0.0) {
            direction_ = 1;
            take = true;
        } else {
            // Nothing in this mode arms again, so a leftover arm is spent on one take, whatever
            // the trigger's sign.
            take = armed_;
        }
        break;
    }
    if (take) {
        held_ = x;
        armed_ = false;
    }
    return held_;
}

void SampleAndHold::process()
{
    takeDirectionReset();
    const int32_t edge = param(TriggerType).choice();
    if (edge < Rising || edge > Either)
        return;
    const uint32_t n = blockSize();
    const Sample* x = in(Signal);
    const Sample* t = in(Trigger);
    Sample* y = out(Output);
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(step(edge, x[i], t[i]));
}

void SampleAndHold::processSample()
{
    takeDirectionReset();
    const int32_t edge = param(TriggerType).choice();
    if (edge < Rising || edge > Either) {
        stepOut(Output) = 0;
        return;
    }
    stepOut(Output) = static_cast<Sample>(step(edge, stepIn(Signal), stepIn(Trigger)));
}

} // namespace tarvik
