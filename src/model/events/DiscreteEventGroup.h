#pragma once
// The discrete signal type exists in the 64-bit-sample build only.
#ifdef NODLET_DISCRETE

#include "model/events/DiscreteEvent.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// One instant of a module's discrete inputs: for each of the first 15
// inputs, the index of its event at this offset within the input's vector,
// or -1 when the input has none in this group.
struct DiscreteEventGroup {
    static constexpr int kSlots = 15;
    int32_t slots[kSlots];
    uint32_t offset;
};

// Merges the events of `inputCount` discrete input vectors into `merged`
// (copies with inputIndex and indexInInput set, ordered by offset, then
// input, then index) and builds `groups`: one group per instant, in offset
// order, holding at most one event per input; the k-th events of several
// inputs at one offset share the k-th group of that offset, so every event
// of the first 15 inputs is in exactly one group. Inputs from 15 on are
// merged but have no slot.
//
// Runs on the evaluating thread; keeps the lists' memory (no allocation once
// they have grown to the block's event count) and takes no lock.
void collectDiscreteEventGroups(const std::vector<DiscreteEvent>* inputs, size_t inputCount,
                                std::vector<DiscreteEvent>& merged,
                                std::vector<DiscreteEventGroup>& groups);

} // namespace tarvik

#endif
