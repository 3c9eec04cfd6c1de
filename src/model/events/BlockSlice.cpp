#include "model/events/BlockSlice.h"

#include "model/events/EventOverflow.h"
#include "util/Log.h"

#include <algorithm>

namespace tarvik {

namespace {

template <typename Entry>
void appendRuns(std::vector<Entry>& out, int64_t samples, const Entry& runTemplate)
{
    // A run past the list's room (only a block longer than kMaxRun times its
    // room) grows the list; events never do.
    while (samples > 0) {
        Entry run = runTemplate;
        run.runLength = static_cast<int32_t>(std::min<int64_t>(samples, BlockSlice::kMaxRun));
        samples -= run.runLength;
        out.push_back(run);
    }
}

// Shared walk of both slicers; timeOf gives an event's effective position.
template <typename Event, typename Entry, typename TimeOf>
void slice(const std::vector<Event>& events, std::vector<Entry>& out, int32_t blockLength,
           const Entry& runTemplate, const char* what, TimeOf timeOf)
{
    out.clear();
    int64_t length = blockLength > 0 ? blockLength : 0;
    if (events.empty()) {
        if (length == 0) {
            out.push_back(runTemplate);  // one run of length 0
            return;
        }
        appendRuns(out, length, runTemplate);
        return;
    }
    int64_t p = 0;
    // Room for each event and the run before it, and the last run: the
    // events past it are dropped and counted, so slicing never allocates.
    const size_t room = std::max(out.capacity(), kSliceListCapacity);
    size_t dropped = 0;
    for (const Event& e : events) {
        if (out.size() + 3 > room) {
            ++dropped;
            continue;
        }
        int64_t t = timeOf(e);
        if (t < p) {
            Log::error("badly sorted %s Events case #1 from %lld to %lld", what,
                       static_cast<long long>(p), static_cast<long long>(t));
            return;
        }
        appendRuns(out, t - p, runTemplate);
        Entry entry{};
        entry.kind = BlockSlice::Event;
        entry.event = e;
        entry.event.offset = static_cast<decltype(entry.event.offset)>(t);
        entry.runLength = 0;
        out.push_back(entry);
        p = t;
    }
    EventOverflow::count(dropped);
    if (p > length) {
        Log::error("badly sorted %s Events case #2 bs %d at %lld", what, blockLength,
                   static_cast<long long>(p));
        return;
    }
    appendRuns(out, length - p, runTemplate);
}

} // namespace

void sliceBlockByMIDIEvents(const std::vector<MIDIEvent>& events, std::vector<BlockSlice>& out,
                            int32_t blockLength, int32_t granularity)
{
    BlockSlice run;
    run.event = MIDIEvent{};
    slice(events, out, blockLength, run, "MIDI", [granularity](const MIDIEvent& e) -> int64_t {
        int64_t t = e.offset;
        switch (granularity) {
        case 1:
            return t;
        case 2:
            return t & ~int64_t(1);
        case 4:
            return t & ~int64_t(3);
        default:
            // A granularity below 1 makes no grid; keep the event's own time.
            if (granularity < 1)
                return t;
            return t - ((t % granularity) + granularity) % granularity;
        }
    });
}

#ifdef NODLET_DISCRETE
void sliceBlockByDiscreteEvents(const std::vector<DiscreteEvent>& events,
                                std::vector<DiscreteTimelineEntry>& out, int32_t blockLength)
{
    DiscreteTimelineEntry run;
    run.event = DiscreteEvent::none();
    slice(events, out, blockLength, run, "Discrete",
          [](const DiscreteEvent& e) -> int64_t { return e.offset; });
}
#endif

} // namespace tarvik
