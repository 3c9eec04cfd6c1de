#pragma once
#include <cstdint>

namespace tarvik {

// One event read from a Standard MIDI File: a note (Pmds_note) or any other
// channel message (Pmds_simple). The MIDIFile that holds the track owns it.
// Read-only once the file is published; any thread may read it.
class Pmds_midiEvent {
public:
    virtual ~Pmds_midiEvent() = default;
    // The event's three MIDI bytes.
    virtual void getBytes(uint8_t& status, uint8_t& data1, uint8_t& data2) const = 0;
};

} // namespace tarvik
