#pragma once
#include "platform/link/LinkLayout.h"
#include "platform/rewire/ReWireRecords.h"
#include "util/SyncInfo.h"

#include <cstdint>

namespace tarvik {
inline namespace rwdev {

// Between the mixer's records and the link's: transport and MIDI. Plain
// functions on caller-owned records; any thread, real-time ones included.

// The mixer's transport into the kept record (prevPlayMode remembers the
// previous block's play mode), prepared for the block at sampleRate with
// tick = frames rendered before it. Returns prepare's reason code (0 when
// usable); a stopped transport with tempo or signature 0 stays defined.
int32_t ReWire2SyncInfo(const ReWireDriveInput& in, SyncInfo& sync, uint32_t& prevPlayMode, double sampleRate,
                        int64_t tick);
// A mixer MIDI event for a block of frames; false when its kind is none of
// the seven channel kinds (such events are not passed on).
bool ReWire2SlaveMidiEvent(const ReWireMidiEvent& event, link::SlaveMidiEvent& out, int32_t frames);
void Slave2ReWireMIDIEvent(const link::SlaveMidiEvent& event, ReWireMidiEvent& out);

} // namespace rwdev
} // namespace tarvik
