/*
 * Whole blocks and single samples run the same step on the same queue, so held values carry over
 * between the two.
 */
#include "modules/param/stacks/SampleStack.h"

namespace tarvik {

SampleStack::SampleStack()
{
    declare(kTypeId, "Stack").addFlags(FlagStepByStep);
    pins(SignalSample, {"Value Input", "Pop Trigger Input", "Push Trigger Input"},
         {"Value Output", "Empty Stack Trigger Output"});
    declareStackType();
}

void SampleStack::step(Sample value, Sample pop, Sample push, Sample& out, Sample& empty)
{
    out = 0;
    empty = 0;
    // With one value held and both triggers at 1.0, the held value goes out, empty becomes 1.0 and
    // the new value is stored in the same step. The empty output thus tells of the pop, not of the
    // queue afterwards.
    if (pop == 1.0 && !queue_.empty()) {
        out = queue_.front();
        queue_.popFront();
        if (queue_.empty())
            empty = 1.0;
    }
    if (push == 1.0) {
        if (pushesToFront())
            queue_.pushFront(value);
        else
            queue_.pushBack(value);
    }
}

void SampleStack::process()
{
    const Sample* value = in(ValueIn);
    const Sample* pop = in(PopIn);
    const Sample* push = in(PushIn);
    Sample* out = this->out(ValueOut);
    Sample* empty = this->out(EmptyOut);
    const uint32_t n = blockSize();
    for (uint32_t i = 0; i < n; ++i)
        step(value[i], pop[i], push[i], out[i], empty[i]);
}

void SampleStack::processSample()
{
    step(stepIn(ValueIn), stepIn(PopIn), stepIn(PushIn), stepOut(ValueOut), stepOut(EmptyOut));
}

} // namespace tarvik
