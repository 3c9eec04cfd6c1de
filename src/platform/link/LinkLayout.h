#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tarvik::link {

// The shared block of the link between the application (the server, which
// runs its patch for every request) and the device library that a host
// loads (the client, which sends one request per block). The application
// makes the block; both map it. All numbers are little-endian; audio is
// 32-bit float in both builds.
//
// Threads: none of its own. The block has no lock: the client writes its
// fields before a request and reads the server's after the reply; the
// server reads and writes only between a request and its reply.

constexpr size_t kSharedBlockSize = 0x41000;  // 266,240 bytes
constexpr size_t kSharedInfoOffset = 4096;
constexpr size_t kHalfSize = 16384;
constexpr size_t kHalfHeaderSize = 148;
// SlaveMidiEvent records behind each half's header: (16384 - 148) / 12.
constexpr int32_t kMaxMidiEvents = 1353;
constexpr size_t kAudioOffset = 36864;
constexpr int32_t kMaxAudioChannels = 96;
constexpr int32_t kMaxBlockFrames = 512;
constexpr size_t kSyncInfoSize = 128;

// One MIDI event either way: status, two data bytes, the slave device's
// port (from 0), the frame offset in the block, and the bits of a 32-bit
// float carrying the event's cents offset (the client writes 0).
struct SlaveMidiEvent {
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    uint8_t port;
    int32_t frameOffset;
    uint32_t centsBits;
};
static_assert(sizeof(SlaveMidiEvent) == 12);

// The first bytes of the block: what the client's calling thread runs
// under (its time-constraint period, computation, constraint and
// preemptible flag, in host-clock units) and its sample rate.
struct SlaveControlHeader {
    uint32_t requestCounter;  // low 32 bits of the client's counter; ignored
    uint32_t period;
    uint32_t computation;
    uint32_t constraint;
    uint32_t preemptible;
    float sampleRate;
    uint32_t zero;
};
static_assert(sizeof(SlaveControlHeader) == 28);

// The client's half at 4096: its sizes, transport and MIDI for the block.
struct SlaveClientHalf {
    int32_t audioInNum;          // written 0: no audio flows to the patch
    uint8_t syncInfo[kSyncInfoSize];  // the host's transport for this block
    int32_t buffSizeClient;      // frames the client expects a block to have
    int32_t sampleRateClient;    // Hz the client expects
    int32_t midiStreamInNumEvents;  // records in midiIn (bound before use)
    uint8_t directBufferMatch;   // 1: no block adaptation on the client side
    uint8_t unused[3];
    SlaveMidiEvent midiIn[kMaxMidiEvents];
};

// The server's half at 20480: what the application sends back.
struct SlaveServerHalf {
    int32_t audioOutNum;         // channels the client reads back; logged only
    uint8_t transportBack[kSyncInfoSize];  // not used
    int32_t buffSizeServer;      // logged only
    int32_t sampleRateServer;    // logged only
    int32_t midiStreamOutNumEvents;  // records in midiOut
    uint8_t unused[4];
    SlaveMidiEvent midiOut[kMaxMidiEvents];
};

struct SlaveSharedInfo {
    SlaveClientHalf client;
    SlaveServerHalf server;
};

static_assert(std::is_standard_layout_v<SlaveSharedInfo>);
static_assert(sizeof(SlaveClientHalf) == kHalfSize);
static_assert(sizeof(SlaveServerHalf) == kHalfSize);
static_assert(kHalfHeaderSize + size_t(kMaxMidiEvents) * sizeof(SlaveMidiEvent) <= kHalfSize);
static_assert(kHalfHeaderSize + size_t(kMaxMidiEvents + 1) * sizeof(SlaveMidiEvent) > kHalfSize);
// Block offsets of every field, as the client library relies on them.
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, client.audioInNum) == 4096);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, client.syncInfo) == 4100);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, client.buffSizeClient) == 4228);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, client.sampleRateClient) == 4232);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, client.midiStreamInNumEvents) == 4236);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, client.directBufferMatch) == 4240);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, client.midiIn) == 4244);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, server.audioOutNum) == 20480);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, server.buffSizeServer) == 20612);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, server.sampleRateServer) == 20616);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, server.midiStreamOutNumEvents) == 20620);
static_assert(kSharedInfoOffset + offsetof(SlaveSharedInfo, server.midiOut) == 20628);
static_assert(kSharedInfoOffset + sizeof(SlaveSharedInfo) == kAudioOffset);
// The largest audio area (96 channels of 512 frames) ends at 233,472.
static_assert(kAudioOffset + size_t(kMaxAudioChannels) * kMaxBlockFrames * sizeof(float) == 233472);
static_assert(233472 <= kSharedBlockSize);

// The shared information of a mapped block; null for none.
inline SlaveSharedInfo* sharedInfo(void* block)
{
    return block ? reinterpret_cast<SlaveSharedInfo*>(static_cast<uint8_t*>(block) + kSharedInfoOffset) : nullptr;
}

// A MIDI count written by the other process, bound to its area.
inline int32_t boundedEventCount(int32_t count)
{
    return count < 0 ? 0 : count > kMaxMidiEvents ? kMaxMidiEvents : count;
}

// Whether channels x frames of audio fit the block's audio area.
inline bool audioAreaFits(int32_t channels, int32_t frames)
{
    return channels >= 0 && channels <= kMaxAudioChannels && frames >= 1 && frames <= kMaxBlockFrames;
}

// Where channel c of a block of `frames` frames starts (36864 + c x frames
// x 4), or null when the channel or the block size lies outside the area.
inline float* audioChannel(void* block, int32_t channel, int32_t frames)
{
    // Compared before any arithmetic: channel + 1 overflows at INT32_MAX.
    if (!block || channel < 0 || channel >= kMaxAudioChannels || !audioAreaFits(channel + 1, frames))
        return nullptr;
    return reinterpret_cast<float*>(static_cast<uint8_t*>(block) + kAudioOffset) + size_t(channel) * size_t(frames);
}

} // namespace tarvik::link
