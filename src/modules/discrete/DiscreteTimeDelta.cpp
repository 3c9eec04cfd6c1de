/*
 * Copies the events through and measures their spacing by walking the block as runs of samples and
 * events. Runs add to a counter that events read and reset. Counter and waiting flag carry over
 * between blocks; start and stop reset both.
 */
#include "modules/discrete/DiscreteTimeDelta.h"

#ifdef NODLET_DISCRETE

namespace tarvik {

DiscreteTimeDelta::DiscreteTimeDelta()
{
    declare(kTypeId, "Time Delta").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalDiscrete, {""}, {"Discrete Passthrough", "Time in samples between last 2 events"});
    slices_.reserve(kSliceListCapacity);
}

void DiscreteTimeDelta::start()
{
    samplesSinceEvent_ = 0;
    waitingForFirst_ = true;
}

void DiscreteTimeDelta::stop()
{
    samplesSinceEvent_ = 0;
    waitingForFirst_ = true;
}

void DiscreteTimeDelta::process()
{
    const std::vector<DiscreteEvent>& events = discreteInput(0);
    sliceBlockByDiscreteEvents(events, slices_, static_cast<int32_t>(blockSize()));
    std::vector<DiscreteEvent>& through = discreteOutput(Passthrough);
    through.insert(through.end(), events.begin(), events.end());
    std::vector<DiscreteEvent>& deltas = discreteOutput(Delta);
    for (const DiscreteTimelineEntry& entry : slices_) {
        if (entry.kind != BlockSlice::Event) {
            if (!waitingForFirst_)
                samplesSinceEvent_ += static_cast<uint64_t>(entry.runLength);
            continue;
        }
        // The counter goes on across such a record, so the runs on both sides of it end up in one
        // delta.
        if (entry.event.kind == DiscreteEvent::kNoEvent)
            continue;
        // The first event only opens the count. With blocks of 512, events at offset 100 and then
        // at 20 in the next block give 412 + 20 = 432.
        if (waitingForFirst_) {
            waitingForFirst_ = false;
            continue;
        }
        DiscreteEvent d;
        d.offset = entry.event.offset;
        d.value = static_cast<double>(samplesSinceEvent_);
        deltas.push_back(d);
        samplesSinceEvent_ = 0;
    }
}

} // namespace tarvik

#endif
