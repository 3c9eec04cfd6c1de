/*
 * Reports which way a signal moves by comparing each value with a stored reference and then
 * storing that value as the next reference. The constructor settles whether an instance works on
 * samples or on events, and the block path branches on that choice. The sample paths share the
 * reference, so blocks and single steps can follow each other without a break.
 */
#include "modules/generators/Change.h"

namespace tarvik {

Change::Change(int32_t discrete) : discrete_(discrete != 0)
{
#ifndef NODLET_DISCRETE
    // Without discrete support the argument is overridden here, before the type id and pins below
    // are chosen from it.
    discrete_ = false;
#endif
    declare(typeIdFor(kTypeIds, discrete_ ? 1 : 0), "Change")
        .window(GUINone)
        .removeFlags(FlagRandomize | FlagPresets)
        .addFlags(discrete_ ? 0 : FlagStepByStep);
    pins(discrete_ ? SignalDiscrete : SignalSample, {"Value Input"}, {"Change Output"});
}

Sample Change::direction(Sample x, double reference)
{
    // NaN on either side fails both comparisons and gives 0.
    if (x > reference)
        return 1;
    if (x < reference)
        return -1;
    return 0;
}

void Change::process()
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        std::vector<DiscreteEvent>& output = discreteOutput(ChangeOutput);
        for (const DiscreteEvent& e : discreteInput(ValueInput)) {
            if (e.kind != 0)
                continue;
            if (firstEvent_) {
                reference_ = e.value;
                firstEvent_ = false;
                continue;
            }
            // The second test catches unordered values: a NaN event is skipped and leaves the
            // reference as it was.
            if (e.value == reference_ || !(e.value > reference_ || e.value < reference_))
                continue;
            DiscreteEvent change;
            change.offset = e.offset;
            change.value = e.value > reference_ ? 1.0 : -1.0;
            // The reference moves on even if the event is dropped below, so later directions still
            // compare neighbouring input values.
            reference_ = e.value;
            // The block's vector never grows here: excess events are dropped.
            if (output.size() < output.capacity())
                output.push_back(change);
        }
        return;
    }
#endif
    const uint32_t n = blockSize();
    const Sample* x = in(ValueInput);
    Sample* y = out(ChangeOutput);
    for (uint32_t k = 0; k < n; ++k) {
        // From a reference of 0, the samples 3, 3, 1 give 1, 0, -1.
        y[k] = direction(x[k], reference_);
        reference_ = x[k];
    }
}

void Change::processSample()
{
    const Sample x = stepIn(ValueInput);
    stepOut(ChangeOutput) = direction(x, reference_);
    reference_ = x;
}

} // namespace tarvik
