/*
 * Turns the separate event lists of the inputs into one ordered list, then cuts that list into
 * groups. The first pass copies each event and stamps it with its input and its index there; a
 * sort by before() follows, and the last pass walks the runs of equal offset. That pass relies on
 * the sort order, since it finds an event's group by counting its predecessors from the same
 * input.
 */
#include "model/events/DiscreteEventGroup.h"

#ifdef NODLET_DISCRETE

namespace tarvik {

namespace {

bool before(const DiscreteEvent& a, const DiscreteEvent& b)
{
    // Input and index together are unique to each merged event, so no two compare equal and the
    // order is fully determined.
    if (a.offset != b.offset)
        return a.offset < b.offset;
    if (a.inputIndex != b.inputIndex)
        return static_cast<uint32_t>(a.inputIndex) < static_cast<uint32_t>(b.inputIndex);
    return static_cast<uint32_t>(a.indexInInput) < static_cast<uint32_t>(b.indexInInput);
}

} // namespace

void collectDiscreteEventGroups(const std::vector<DiscreteEvent>* inputs, size_t inputCount,
                                std::vector<DiscreteEvent>& merged,
                                std::vector<DiscreteEventGroup>& groups)
{
    merged.clear();
    groups.clear();
    for (size_t i = 0; i < inputCount; ++i) {
        const auto& events = inputs[i];
        for (size_t j = 0; j < events.size(); ++j) {
            merged.push_back(events[j]);
            merged.back().inputIndex = static_cast<int32_t>(i);
            merged.back().indexInInput = static_cast<int32_t>(j);
        }
    }
    // Insertion sort: stable, allocation-free, and near linear because each
    // input arrives already in time order.
    for (size_t i = 1; i < merged.size(); ++i) {
        if (!before(merged[i], merged[i - 1]))
            continue;
        // The copy is needed because the shift below overwrites this event's place.
        DiscreteEvent moving = merged[i];
        size_t j = i;
        for (; j > 0 && before(moving, merged[j - 1]); --j)
            merged[j] = merged[j - 1];
        merged[j] = moving;
    }

    // Within one offset the run is ordered by input then index, so the rank
    // of an event among its input's events at that offset is its group.
    size_t start = 0;
    while (start < merged.size()) {
        const uint32_t offset = merged[start].offset;
        const size_t firstGroup = groups.size();
        int32_t input = -1;
        size_t rank = 0;
        size_t end = start;
        for (; end < merged.size() && merged[end].offset == offset; ++end) {
            const DiscreteEvent& e = merged[end];
            // Events of inputs 0, 0 and 2 at one offset get ranks 0, 1 and 0: the first group
            // holds one event of each input, the second only input 0's later one.
            rank = e.inputIndex == input ? rank + 1 : 0;
            input = e.inputIndex;
            // Skipped before a group is made, so an offset used only by inputs without a slot
            // yields no group.
            if (input < 0 || input >= DiscreteEventGroup::kSlots)
                continue;
            while (groups.size() <= firstGroup + rank) {
                DiscreteEventGroup g;
                for (int32_t& s : g.slots)
                    s = -1;
                // The -1 values stay for inputs that have fewer events at this offset than the
                // group's rank needs.
                g.offset = offset;
                groups.push_back(g);
            }
            groups[firstGroup + rank].slots[input] = e.indexInInput;
        }
        start = end;
    }
}

} // namespace tarvik

#endif
