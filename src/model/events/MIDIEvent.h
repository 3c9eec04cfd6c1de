#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tarvik {

// One MIDI message placed at a sample position of the current block. MIDI
// connectors carry one vector of these per block, in time order. Records are
// plain values, always copied whole.
struct MIDIEvent {
    uint8_t status = 0;  // 0x80..0xFF; channel messages carry the channel in the low nibble
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t data3 = 0;   // non-standard third byte, copied with the message
    int32_t offset = 0;  // sample position within the block
    uint64_t hostTime = 0;  // arrival time at a device input in ns, 0 inside the patch
    float cents = 0.0f;  // tuning added to the note number
    uint64_t passThrough64 = 0;  // carried unchanged, never interpreted
    uint32_t passThrough32 = 0;  // carried unchanged, never interpreted

    // High nibble: the message kind of a channel message (0xB control change).
    uint8_t kind() const { return status & 0xF0; }
    // Low nibble: channel 0..15 of a channel message.
    uint8_t channel() const { return status & 0x0F; }
    bool isChannelMessage() const { return status >= 0x80 && status <= 0xEF; }
};

static_assert(sizeof(MIDIEvent) == 40, "MIDIEvent layout is fixed");
static_assert(offsetof(MIDIEvent, offset) == 4);
static_assert(offsetof(MIDIEvent, hostTime) == 8);
static_assert(offsetof(MIDIEvent, cents) == 16);
static_assert(offsetof(MIDIEvent, passThrough64) == 24);
static_assert(offsetof(MIDIEvent, passThrough32) == 32);
static_assert(std::is_trivially_copyable_v<MIDIEvent>);

} // namespace tarvik
