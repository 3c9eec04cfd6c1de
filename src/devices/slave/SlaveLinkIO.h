#pragma once
#include "model/events/MIDIEvent.h"
#include "platform/link/LinkLayout.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// How the slave device reads and writes the link's shared information: the
// client's MIDI into the device's MIDI output lists, and the patch's MIDI
// into the server half. Counts the client wrote are bound to their area
// before use, and nothing is written past the server half's 1353 records.
//
// Threads: the link's server thread (the slave device's request); no
// allocation while each list has room for link::kMaxMidiEvents.
class SlaveLinkIO {
public:
    // Empties every list, then appends each of the client's events whose
    // port has a list (others are dropped): status, data bytes, offset, the
    // cents bits as a float; host time 0. Each list ends up stably sorted by
    // offset. Offsets outside 0..frames-1 are clamped into the block.
    static void readClientMidi(const link::SlaveClientHalf& client, std::vector<MIDIEvent>* lists,
                               size_t listCount, int32_t frames);
    // Stable sort by frame offset, in place and without allocation.
    static void sortByOffset(std::vector<MIDIEvent>& events);
    // Appends events (port p) after the count already in the server half;
    // false when some did not fit.
    static bool appendServerMidi(link::SlaveServerHalf& server, const MIDIEvent* events, size_t count,
                                 uint8_t port);
};

} // namespace tarvik
