#pragma once
#include "modules/midi/core/MIDIModuleCore.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// What a routing module (switcher, splitter) has left sounding on the
// output it feeds: the held notes and, when it is asked to release them,
// the sustain pedals seen down per channel. At a switch it ends them there:
// all-notes-off and all-sound-off on the channel of the message that
// caused the switch, a note-on of velocity 0 for each held note, and a
// pedal-up for each pedal down.
//
// Threads: the owner's processing thread only.
class SoundingState {
public:
    // Notes every passed message; pedals (controller 64, down from 64 on)
    // only while trackPedals is on.
    void pass(const MIDIEvent& e, bool trackPedals);

    // Appends the endings to out at offset, as many as its room takes (the
    // rest dropped and counted, EventOverflow). cause: the program change that
    // switches (null for a switch between blocks, which sends no
    // all-notes-off); copyCause: the all-notes-off records carry the
    // cause's data3, host time, cents and pass-through fields.
    void close(std::vector<MIDIEvent>& out, int32_t offset, bool notes, bool pedals, const MIDIEvent* cause,
               bool copyCause = false);

    void forgetNotes() { held_.forgetNotes(); }
    void forgetPedals() { pedals_ = 0; }
    size_t heldNotes(uint8_t channel) const { return held_.heldNotes(channel); }

private:
    MIDINoteMonitor held_{16};
    uint16_t pedals_ = 0;
};

} // namespace tarvik
