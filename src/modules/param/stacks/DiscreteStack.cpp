/*
 * Serves the queue once per group of events that share a time. The pop comes first and the push
 * second, so an event pushed at one moment can leave at a later group at the earliest.
 */
#include "modules/param/stacks/DiscreteStack.h"

#ifdef NODLET_DISCRETE

namespace tarvik {

DiscreteStack::DiscreteStack()
{
    declare(kTypeId, "Discrete Stack");
    pins(SignalDiscrete, {"Event Input", "Pop Trigger Input", "Push Trigger Input"},
         {"Event Output", "Empty Stack Trigger Output"});
    declareStackType();
}

void DiscreteStack::process()
{
    collectDiscreteInputs();
    const std::vector<DiscreteEvent>& events = discreteInput(EventIn);
    size_t resume = 0;
    for (const DiscreteEventGroup& g : getDiscreteEventGroups()) {
        // A slot below 0 means the group has no event on that pin, so it is tested before it
        // serves as an index.
        if (g.slots[PopIn] >= 0 && discreteInput(PopIn)[size_t(g.slots[PopIn])].value == 1.0 && !queue_.empty()) {
            DiscreteEvent e = queue_.front();
            e.offset = g.offset;
            discreteOutput(EventOut).push_back(e);
            queue_.popFront();
            if (queue_.empty()) {
                DiscreteEvent t;
                t.offset = g.offset;
                t.value = 1.0;
                discreteOutput(EmptyOut).push_back(t);
            }
        }
        if (g.slots[PushIn] < 0 || discreteInput(PushIn)[size_t(g.slots[PushIn])].value != 1.0)
            continue;
        // Starting at the last stored event relies on groups and events both coming in rising
        // time.
        for (size_t k = resume; k < events.size(); ++k) {
            if (events[k].offset != g.offset)
                continue;
            if (pushesToFront())
                queue_.pushFront(events[k]);
            else
                queue_.pushBack(events[k]);
            resume = k;
        }
    }
}

} // namespace tarvik

#endif
