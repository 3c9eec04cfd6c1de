#pragma once
#include "model/events/EventOverflow.h"
#include "model/events/MIDIEvent.h"
#ifdef NODLET_DISCRETE
#include "model/events/DiscreteEvent.h"
#endif

#include <cstdint>
#include <vector>

namespace tarvik {

// One entry of a block cut at its MIDI events: a run of samples, or one event
// at the position where it takes effect.
struct BlockSlice {
    enum Kind : int32_t { Run = 0, Event = 1 };
    static constexpr int32_t kMaxRun = 999999999;

    int32_t kind = Run;
    MIDIEvent event;        // Event: copy with offset = effective position; Run: all zero
    int32_t runLength = 0;  // Run: samples; Event: 0
};
static_assert(sizeof(BlockSlice) == 56, "BlockSlice layout is fixed");
static_assert(offsetof(BlockSlice, event) == 8);
static_assert(offsetof(BlockSlice, runLength) == 48);

// Cuts a block of blockLength samples at the events (sorted by offset) into
// runs and events. Event times are rounded down to the granularity (1 keeps
// every sample; the sampler uses 4). A badly sorted list logs one error line
// and leaves the timeline built so far. Any thread. The timeline takes at
// most max(its reserved room, kSliceListCapacity) entries: events past that
// are dropped and counted (EventOverflow), so a list reserved with
// kSliceListCapacity off the processing thread never allocates.
void sliceBlockByMIDIEvents(const std::vector<MIDIEvent>& events, std::vector<BlockSlice>& out,
                            int32_t blockLength, int32_t granularity);

#ifdef NODLET_DISCRETE
// The same for discrete events: a run carries an event of kind 999.
struct DiscreteTimelineEntry {
    int32_t kind = BlockSlice::Run;
    DiscreteEvent event;
    int32_t runLength = 0;
};
static_assert(sizeof(DiscreteTimelineEntry) == 176, "DiscreteTimelineEntry layout is fixed");

// Always exact (no granularity).
void sliceBlockByDiscreteEvents(const std::vector<DiscreteEvent>& events,
                                std::vector<DiscreteTimelineEntry>& out, int32_t blockLength);
#endif

} // namespace tarvik
