/*
 * Works on gates sample by sample: one class lets through a gate after a set number of them, the
 * other moves through a row of switches and passes or mutes each gate. Both use an armed flag to
 * act once per gate, and a stored output value that lasts until the input goes low. Block and
 * single-sample processing share the same run method, so their state carries over between them.
 */
#include "modules/generators/GateTrigger.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tarvik {

GateTriggerDivider::GateTriggerDivider()
{
    declare(kTypeId, "Gate/Trigger Divider").addFlags(FlagStepByStep);
    pins(SignalSample, {"Gate/Trigger Input", "Counter Reset Trigger Input"}, {"Divided Output"});
    intParam(DivideBy, "Divide by").range(1, 128).value(1).curve(Parameter::CurveIntegerSteps)
        .onChange([this] { countReset_.store(true, std::memory_order_release); });
}

int32_t GateTriggerDivider::takeDivisor()
{
    // The cheap load comes first, so the exchange runs only when a change of the divisor is
    // waiting.
    if (countReset_.load(std::memory_order_relaxed) && countReset_.exchange(false, std::memory_order_acq_rel))
        edgeCount_ = 0;
    return std::clamp(param(DivideBy).integer(), 1, 128);
}

Sample GateTriggerDivider::run(Sample g, Sample r, int32_t divisor)
{
    if (r == Sample(1)) {
        edgeCount_ = 0;
        // Arming here makes a gate that is already high count as a new first edge on this very
        // sample.
        armed_ = true;
    }
    // Written as a negation so that NaN takes the low branch.
    if (!(g > 0)) {
        armed_ = true;
        value_ = 0;
    } else if (armed_) {
        armed_ = false;
        // With a divisor of 3, the first two edges raise the count to 1 and 2 and the third passes
        // its value and clears the count. A divisor of 1 passes every edge.
        const int32_t c = edgeCount_ + 1;
        if (c < divisor) {
            edgeCount_ = c;
        } else {
            edgeCount_ = 0;
            value_ = g;
        }
    }
    return value_;
}

void GateTriggerDivider::process()
{
    const int32_t divisor = takeDivisor();
    const uint32_t n = blockSize();
    const Sample* g = in(GateIn);
    const Sample* r = in(Reset);
    Sample* y = out(Output);
    for (uint32_t k = 0; k < n; ++k)
        y[k] = run(g[k], r[k], divisor);
}

void GateTriggerDivider::processSample()
{
    const int32_t divisor = takeDivisor();
    stepOut(Output) = run(stepIn(GateIn), stepIn(Reset), divisor);
}

// The bound leaves room for the start and end points, whose ids follow the switches, so there are
// at most 4096 parameters.
GateTriggerSequencer::GateTriggerSequencer(int32_t steps) : steps_(std::clamp(steps, 1, 4096 - 2))
{
    const std::string typeId = "com.tarvik.GateTriggerSequencer_" + std::to_string(steps_);
    declare(typeId, "Gate/Trigger Sequencer").addFlags(FlagStepByStep);
    pins(SignalSample, {"Gate/Trigger Input", "Sequence Reset Trigger Input"}, {"Gate/Trigger Output"});
    for (int32_t i = 0; i < steps_; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Step Active %2d", static_cast<int>(i));
        boolParam(i, name);
    }
    intParam(startPointId(), "Start Point").range(1, steps_).value(1).curve(Parameter::CurveIntegerSteps);
    intParam(endPointId(), "End Point").range(1, steps_).value(steps_).curve(Parameter::CurveIntegerSteps);
}

GateTriggerSequencer::Range GateTriggerSequencer::range() const
{
    // Clamped before the step down: the points may be INT_MIN from outside.
    return {std::clamp(param(startPointId()).integer(), 1, steps_) - 1,
            std::clamp(param(endPointId()).integer(), 1, steps_) - 1};
}

Sample GateTriggerSequencer::run(Sample g, Sample r, Range range, int32_t& current)
{
    // Called only on a reset or at the start of a gate, so flipping a switch in the middle of a
    // gate does not alter that gate.
    const auto passing = [&](int32_t step) { return param(step).flag() ? g : Sample(0); };
    if (r == Sample(1)) {
        current = range.start;
        value_ = passing(current);
        // If the gate is high at the reset, it plays the start step now and must not advance again
        // below.
        armed_ = !(g > 0);
    }
    if (!(g > 0)) {
        armed_ = true;
        value_ = 0;
    } else if (armed_) {
        // Points 2 and 5 become steps 1 to 4, and step 4 wraps to 1. Points 5 and 2 run 4, 3, 2, 1
        // and wrap to 4. Equal points take the downward arm, where a current step on that point
        // stays there.
        const bool forward = range.start < range.end;
        if (forward)
            current = current >= range.end ? range.start : current + 1;
        else
            current = current <= range.end ? range.start : current - 1;
        value_ = passing(current);
        armed_ = false;
    }
    return value_;
}

void GateTriggerSequencer::process()
{
    // The range is read once per block, so moved points take effect at the next block.
    const Range r = range();
    int32_t current = current_.load(std::memory_order_relaxed);
    const uint32_t n = blockSize();
    const Sample* g = in(GateIn);
    const Sample* reset = in(Reset);
    Sample* y = out(Output);
    for (uint32_t k = 0; k < n; ++k)
        y[k] = run(g[k], reset[k], r, current);
    // Published once after the loop, so a reader sees the step reached at the end of the block. No
    // other data depends on it, hence the relaxed order.
    current_.store(current, std::memory_order_relaxed);
}

void GateTriggerSequencer::processSample()
{
    int32_t current = current_.load(std::memory_order_relaxed);
    stepOut(Output) = run(stepIn(GateIn), stepIn(Reset), range(), current);
    current_.store(current, std::memory_order_relaxed);
}

} // namespace tarvik
