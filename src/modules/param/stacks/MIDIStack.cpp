/*
 * Walks the block sample by sample and treats the pop before the push, so an event stored at
 * sample i cannot leave before the next sample.
 */
#include "modules/param/stacks/MIDIStack.h"

namespace tarvik {

MIDIStack::MIDIStack()
{
    declare(kTypeId, "MIDI Stack");
    pins(SignalSample, {"Pop Trigger Input", "Push Trigger Input"}, {"Empty Stack Trigger Output"});
    pins(SignalMIDI, {"Event Input"}, {"Event Output"});
    declareStackType();
}

void MIDIStack::process()
{
    const Sample* pop = in(PopIn);
    const Sample* push = in(PushIn);
    Sample* empty = out(EmptyOut);
    const std::vector<MIDIEvent>& events = midiInput(0);
    std::vector<MIDIEvent>& output = midiOutput(0);
    size_t resume = 0;
    const uint32_t n = blockSize();
    for (uint32_t i = 0; i < n; ++i) {
        empty[i] = 0;
        if (pop[i] == 1.0 && !queue_.empty()) {
            MIDIEvent e = queue_.front();
            e.offset = static_cast<int32_t>(i);
            output.push_back(e);
            queue_.popFront();
            if (queue_.empty())
                empty[i] = 1.0;
        }
        if (push[i] != 1.0)
            continue;
        // The input is sorted by offset: the scan resumes where the last
        // push stopped.
        for (size_t k = resume; k < events.size(); ++k) {
            if (events[k].offset != static_cast<int32_t>(i))
                continue;
            if (pushesToFront())
                queue_.pushFront(events[k]);
            else
                queue_.pushBack(events[k]);
            // Keeping k itself is enough, since a later push has a larger i and the event at k
            // then fails the offset test. With offsets 3, 3, 7, a push at 3 leaves resume at 1 and
            // a push at 7 stores the third event.
            resume = k;
        }
    }
}

} // namespace tarvik
