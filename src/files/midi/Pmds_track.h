#pragma once
#include <map>

namespace tarvik {

class Pmds_midiEvent;

// One track of a MIDI file: its events under their times in quarter notes,
// in time order; events at one time keep the order in which they were
// added. The events are borrowed: the MIDIFile that holds the track owns
// and deletes them. Read-only once the file is published.
class Pmds_track {
public:
    using Events = std::multimap<double, Pmds_midiEvent*>;

    Pmds_track() = default;
    virtual ~Pmds_track();
    Pmds_track(const Pmds_track&) = default;
    Pmds_track& operator=(const Pmds_track&) = default;

    // Adds after any event already at time.
    void add(double time, Pmds_midiEvent* event) { events.emplace(time, event); }

    // Quarter notes up to the track's end-of-track event (0 without one).
    double length = 0.0;
    Events events;
};

} // namespace tarvik
