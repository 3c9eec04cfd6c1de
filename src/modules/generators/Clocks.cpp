/*
 * Counts samples to produce periodic triggers or gates of a set length. The shared base handles
 * switching, resets and the pending restart, then passes each active sample to the derived tick,
 * which owns the meaning of the counter. Parameter changes and stops raise an atomic flag instead
 * of touching the counter, and the next active sample consumes it.
 */
#include "modules/generators/Clocks.h"

#include <cmath>
#include <limits>

namespace tarvik {

SampleClock::SampleClock(const char* typeId, const char* name, const char* lengthPin, const char* outputPin)
{
    declare(typeId, name).addFlags(FlagStepByStep);
    pins(SignalSample, {lengthPin, "Reset Clock"}, {outputPin});
    boolParam(Activate, "Activate")
        .onChange([this] {
            // Only switching on asks for a restart; switching off leaves the count alone.
            if (param(Activate).flag())
                restartPending_.store(true, std::memory_order_release);
        });
}

int64_t SampleClock::lengthOf(Sample x)
{
    const double magnitude = std::fabs(static_cast<double>(x));
    if (std::isnan(magnitude))
        return 0;
    // 2^63 is the first double past the range.
    if (magnitude >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(magnitude);
}

void SampleClock::stop()
{
    DeclaredNodlet::stop();
    restartPending_.store(true, std::memory_order_release);
}

Sample SampleClock::run(Sample length, Sample reset)
{
    // A reset is exactly 1.0; NaN is none.
    bool restart = reset == Sample(1);
    // The plain load spares most samples the costlier exchange. The exchange stands left of the ||
    // so that a reset on the same sample cannot leave the flag raised for a second restart.
    if (restartPending_.load(std::memory_order_relaxed))
        restart = restartPending_.exchange(false, std::memory_order_acq_rel) || restart;
    return tick(length, restart);
}

void SampleClock::process()
{
    const uint32_t n = blockSize();
    Sample* y = out(Output);
    if (!param(Activate).flag()) {
        for (uint32_t k = 0; k < n; ++k)
            y[k] = 0;
        return;
    }
    const Sample* length = in(Length);
    const Sample* reset = in(Reset);
    for (uint32_t k = 0; k < n; ++k)
        y[k] = run(length[k], reset[k]);
}

void SampleClock::processSample()
{
    stepOut(Output) = param(Activate).flag() ? run(stepIn(Length), stepIn(Reset)) : Sample(0);
}

TriggerClock::TriggerClock()
    : SampleClock(kTypeId, "TriggerClock", "# of samples between triggers", "Trigger Output")
{
}

Sample TriggerClock::tick(Sample length, bool restart)
{
    if (restart)
        counter_ = lengthOf(length);
    // With n = 3 a restart loads 3, the samples give 0, 0, 1, and the reload repeats that pattern.
    // A new length is therefore read only at a trigger or restart.
    if (counter_ > 1) {
        --counter_;
        return 0;
    }
    counter_ = lengthOf(length);
    return 1;
}

GateClock::GateClock() : SampleClock(kTypeId, "GateClock", "# of samples for the gate to be active", "Gate Output")
{
}

Sample GateClock::tick(Sample length, bool restart)
{
    if (restart)
        counter_ = connections(Length) != 0 ? lengthOf(length) : -1;
    // A restart with n = 2 gives 1, 1 and then 0 until the next restart, because the counter parks
    // at -1.
    if (counter_ > 0) {
        --counter_;
        return 1;
    }
    counter_ = -1;
    return 0;
}

} // namespace tarvik
