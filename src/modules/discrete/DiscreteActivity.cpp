/*
 * Copies each incoming event to one output and, in the same pass, sends a matching trigger on the
 * other.
 */
#include "modules/discrete/DiscreteActivity.h"

#ifdef NODLET_DISCRETE

namespace tarvik {

DiscreteActivity::DiscreteActivity()
{
    declare(kTypeId, "Activity").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalDiscrete, {""}, {"Discrete Passthrough", "Discrete Event trigger"});
}

void DiscreteActivity::process()
{
    std::vector<DiscreteEvent>& through = discreteOutput(Passthrough);
    std::vector<DiscreteEvent>& triggers = discreteOutput(Trigger);
    for (const DiscreteEvent& e : discreteInput(0)) {
        DiscreteEvent t;
        // The trigger is a fresh event that takes over only the offset, so nothing else of the
        // incoming event reaches that output.
        t.offset = e.offset;
        t.value = 1.0;
        triggers.push_back(t);
        through.push_back(e);
    }
}

} // namespace tarvik

#endif
