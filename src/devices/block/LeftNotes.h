#pragma once
#include "model/events/MIDIEvent.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// What a port module that a step of an edit leaves as it stands for some
// blocks (a MIDI port, the slave device's MIDI) keeps so that no note hangs:
// the events that reach no one meanwhile are lost, but a note-off among them
// arrives after the step all the same. A second note-off for a note that is
// off is harmless; a lost one leaves the note sounding.
//
// Threads: the driving thread; nothing here allocates.

inline bool isNoteOff(uint8_t status, uint8_t velocity)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0x80 || (kind == 0x90 && velocity == 0);
}

// Cuts a port's events of a block down to its note-offs, each moved to the
// block's first sample: what an input port hands its readers again in the
// first block after a step (they may have missed them).
inline void keepNoteOffs(std::vector<MIDIEvent>& events)
{
    size_t kept = 0;
    for (const MIDIEvent& e : events) {
        if (isNoteOff(e.status, e.data2)) {
            events[kept] = e;
            events[kept++].offset = 0;
        }
    }
    events.resize(kept);
}

// The notes an output port sent on and not yet off (one port, 16 channels):
// the first block after a step that left the port sends a note-off for each.
class SoundingNotes {
public:
    void sent(uint8_t status, uint8_t note, uint8_t velocity)
    {
        const size_t at = size_t(status & 0x0F) * 128 + (note & 0x7F);
        if ((status & 0xF0) == 0x90 && velocity > 0)
            on_.set(at);
        else if (isNoteOff(status, velocity))
            on_.reset(at);
    }
    // Calls off(status, note) for every note sounding, then forgets them.
    template <class Off>
    void release(Off&& off)
    {
        for (size_t at = on_._Find_first(); at < on_.size(); at = on_._Find_next(at))
            off(uint8_t(0x80 + at / 128), uint8_t(at % 128));
        on_.reset();
    }

private:
    std::bitset<16 * 128> on_;
};

} // namespace tarvik
