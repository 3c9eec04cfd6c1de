#pragma once
#include "model/events/MIDIEvent.h"

#include <vector>

namespace tarvik {

// Which MIDI channels carried events on one connector since the monitor
// window last looked. Marked on a processing thread, fetched on the GUI
// thread without a lock: a racing mark may show one tick late, which the
// display tolerates.
struct MIDIActivityFlags {
    bool seen = false;
    bool channels[16] = {};

    // Marks the channel of each event (system and invalid status bytes mark
    // channel 1), then the seen flag, also for an empty run.
    void mark(const MIDIEvent* first, const MIDIEvent* end);
    void mark(const std::vector<MIDIEvent>& events)
    {
        mark(events.data(), events.data() + events.size());
    }

    // False when nothing was marked since the last fetch (out untouched);
    // otherwise copies the 16 channel flags to out and clears everything.
    bool fetchAndClear(bool out[16]);
};

} // namespace tarvik
