#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvik {

// The records exchanged between a mixer and its devices, byte for byte: the
// mixer side (devices/rewire) and the device library (rewire-device) both
// use them (little-endian; fields on 4-byte boundaries, so the 64-bit pointers of the
// drive records sit at offset 20 as the library expects). Every record but
// the event channel key starts with its own size, which the caller sets
// before a call. Plain data: any thread may fill or read its own copy.
#pragma pack(push, 4)

struct ReWireAudioInfo {
    uint32_t size = sizeof(ReWireAudioInfo);
    uint32_t sampleRate = 0;
    uint32_t maxBlockFrames = 0;
};

struct ReWireOpenRecord {
    uint32_t size = sizeof(ReWireOpenRecord);
    ReWireAudioInfo audio;
};

struct ReWireDeviceInfo {
    static constexpr uint32_t kMaxChannels = 256;
    static constexpr uint32_t kNameBytes = 32;
    uint32_t size;
    char name[kNameBytes];
    uint32_t channelCount;
    char channelNames[kMaxChannels][kNameBytes];
    uint32_t usedChannels[kMaxChannels / 32];
    uint32_t stereoPairs[kMaxChannels / 64];  // bit k: channels 2k and 2k+1 form a pair
    // Events the device may return in one drive output record.
    uint32_t outputEventCapacity;
    uint32_t version;
};

struct ReWireEventInfo {
    uint32_t size;
    uint32_t buses[8];  // bit b of word b/32: the device has event bus b
};

struct ReWireEventBusInfo {
    uint32_t size;
    uint32_t usedChannels;  // bit c: MIDI channel c (0-15) is used
    char name[32];
};

struct ReWireEventChannelKey {
    uint16_t bus;
    uint16_t channel;  // 0-15
};

struct ReWireEventChannelInfo {
    uint32_t size;
    uint32_t controllers[4];  // 128 bits, as the mixer prepared them
    uint32_t notes[4];        // 128 bits: notes the channel plays
    char name[32];
};

struct ReWireEventNoteInfo {
    uint32_t size;
    uint8_t used;
    uint8_t reserved[3];
};

// One event of a drive; zeroed before filling; the type decides the rest.
struct ReWireEvent {
    enum Type : uint16_t {
        Midi = 10,
        Reposition = 11,
        Signature = 12,
        Tempo = 13,
        Loop = 14,
        PlayRequest = 15,
        StopRequest = 16,
        EventInfoChanged = 101,
    };
    uint16_t type;
    uint8_t body[22];
};

// The views of an event's body by type.
struct ReWireMidiEvent {
    uint16_t type;
    uint16_t reserved;
    int32_t frameOffset;
    uint8_t reserved2[4];
    uint16_t bus;
    uint16_t channel;  // 0-15
    uint16_t kind;     // 0x80 .. 0xE0
    uint16_t data1;
    uint16_t data2;
    uint16_t reserved3;
};

struct ReWireValueEvent {
    uint16_t type;
    uint16_t reserved;
    uint32_t value;  // reposition: song position; tempo: 1/1000 bpm
    uint8_t reserved2[16];
};

struct ReWireSignatureEvent {
    uint16_t type;
    uint16_t reserved;
    uint8_t numerator;
    uint8_t denominator;
    uint8_t reserved2[18];
};

struct ReWireLoopEvent {
    uint16_t type;
    uint16_t reserved;
    uint32_t loopStart;
    uint32_t loopEnd;
    uint8_t loopOn;
    uint8_t reserved2[11];
};

// What the program hands the device for one block. Positions are in
// 1/15360 quarter note, tempo in 1/1000 beat per minute.
struct ReWireDriveInput {
    static constexpr uint32_t kChannels = 256;
    uint32_t size;
    uint32_t eventSize;
    uint32_t eventSize2;
    uint32_t eventCount;
    uint32_t eventCapacity;
    ReWireEvent* events;
    uint32_t requestedChannels[kChannels / 32];
    float* channels[kChannels];
    uint32_t songPosition;
    uint32_t frames;
    uint32_t playMode;  // 0 stopped, 1 playing, 2 playing after a jump or change
    uint32_t tempo;
    uint32_t signatureNumerator;
    uint32_t signatureDenominator;
    uint32_t loopStart;
    uint32_t loopEnd;
    uint32_t loopOn;
};

// What the device gives back for one block.
struct ReWireDriveOutput {
    uint32_t size;
    uint32_t eventSize;
    uint32_t eventSize2;
    uint32_t eventCount;
    uint32_t eventCapacity;
    ReWireEvent* events;
    uint32_t renderedChannels[ReWireDriveInput::kChannels / 32];
};

#pragma pack(pop)

static_assert(sizeof(ReWireAudioInfo) == 12);
static_assert(sizeof(ReWireOpenRecord) == 16);
static_assert(sizeof(ReWireDeviceInfo) == 8288);
static_assert(offsetof(ReWireDeviceInfo, name) == 4);
static_assert(offsetof(ReWireDeviceInfo, channelCount) == 36);
static_assert(offsetof(ReWireDeviceInfo, channelNames) == 40);
static_assert(offsetof(ReWireDeviceInfo, usedChannels) == 8232);
static_assert(offsetof(ReWireDeviceInfo, stereoPairs) == 8264);
static_assert(offsetof(ReWireDeviceInfo, outputEventCapacity) == 8280);
static_assert(offsetof(ReWireDeviceInfo, version) == 8284);
static_assert(sizeof(ReWireEventInfo) == 36);
static_assert(sizeof(ReWireEventBusInfo) == 40);
static_assert(offsetof(ReWireEventBusInfo, name) == 8);
static_assert(sizeof(ReWireEventChannelKey) == 4);
static_assert(sizeof(ReWireEventChannelInfo) == 68);
static_assert(offsetof(ReWireEventChannelInfo, name) == 36);
static_assert(sizeof(ReWireEventNoteInfo) == 8);
static_assert(sizeof(ReWireEvent) == 24);
static_assert(sizeof(ReWireMidiEvent) == 24 && sizeof(ReWireValueEvent) == 24);
static_assert(sizeof(ReWireSignatureEvent) == 24 && sizeof(ReWireLoopEvent) == 24);
static_assert(offsetof(ReWireMidiEvent, frameOffset) == 4);
static_assert(offsetof(ReWireMidiEvent, bus) == 12);
static_assert(offsetof(ReWireMidiEvent, channel) == 14);
static_assert(offsetof(ReWireMidiEvent, kind) == 16);
static_assert(offsetof(ReWireMidiEvent, data1) == 18);
static_assert(offsetof(ReWireMidiEvent, data2) == 20);
static_assert(offsetof(ReWireLoopEvent, loopEnd) == 8);
static_assert(offsetof(ReWireLoopEvent, loopOn) == 12);
static_assert(sizeof(ReWireDriveInput) == 2144);
static_assert(offsetof(ReWireDriveInput, events) == 20);
static_assert(offsetof(ReWireDriveInput, requestedChannels) == 28);
static_assert(offsetof(ReWireDriveInput, channels) == 60);
static_assert(offsetof(ReWireDriveInput, songPosition) == 2108);
static_assert(offsetof(ReWireDriveInput, loopOn) == 2140);
static_assert(sizeof(ReWireDriveOutput) == 60);
static_assert(offsetof(ReWireDriveOutput, events) == 20);
static_assert(offsetof(ReWireDriveOutput, renderedChannels) == 28);

// Channel and bus bit sets of the records.
inline bool reWireBit(const uint32_t* bits, uint32_t c) { return (bits[c / 32] >> (c % 32)) & 1u; }
inline void setReWireBit(uint32_t* bits, uint32_t c) { bits[c / 32] |= 1u << (c % 32); }

// An event's body by its type (ReWireMidiEvent and the others), copied.
template <class View>
View reWireView(const ReWireEvent& event)
{
    static_assert(sizeof(View) == sizeof(ReWireEvent));
    View view;
    std::memcpy(&view, &event, sizeof view);
    return view;
}

template <class View>
ReWireEvent reWireEvent(const View& view)
{
    static_assert(sizeof(View) == sizeof(ReWireEvent));
    ReWireEvent event;
    std::memcpy(&event, &view, sizeof event);
    return event;
}

} // namespace tarvik
