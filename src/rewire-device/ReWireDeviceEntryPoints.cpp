/*
 * Connects the mixer's C calls to one device object, which the main-thread calls create and delete
 * and the audio call drives. Each block turns the mixer's transport and events into link form,
 * publishes whether channels are requested, runs the object if the gate is open, and appends the
 * resulting events to the mixer's output. The idle call watches that published flag and builds or
 * removes the object when it changes. Opening comes first, because it reserves the event lists and
 * resets the flags that the blocks rely on.
 */
#include "rewire-device/ReWireDeviceEntryPoints.h"

#include "platform/hosttime/PHostTime.h"
#include "rewire-device/ConsoleLogger.h"
#include "rewire-device/DeviceFiles.h"
#include "rewire-device/NodletDevice.h"
#include "rewire-device/RealtimeNotes.h"
#include "rewire-device/ReWireConversions.h"
#include "util/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#define RWDEF_EXPORT extern "C" __attribute__((visibility("default")))

using namespace tarvik;

namespace {

constexpr const char* kDeviceName = "Tarvik Nodlet Device";
constexpr int32_t kVersion = 1000000;
constexpr int32_t kMaxChannels = NodletDevice::kMaxChannels;
// Mixer events looked at per block: more than the link carries in one
// application block, bounded so that the reserved lists never grow.
constexpr uint32_t kMaxEventsIn = 4096;
constexpr uint32_t kMaxEventsOut = 4096;
// How long the main thread waits for a block in progress before it gives
// up deleting the device object: beyond the link's 1000 ms send and receive.
constexpr int kGateWaitMs = 3000;

// The bundle's state. The main thread owns what the audio thread does not
// touch; the rest are atomics (relaxed unless said).
// Written by the device info (main thread), read by every block.
std::atomic<int32_t> kChannelCount{96};
// -1 means not settled yet; the open call looks the number up only in that state.
int64_t numMIDIPorts = -1;
// Set on the main thread, read by the audio thread's transport.
std::atomic<int64_t> gSampleRate{0};
int64_t gBufferSize = 0;
// The rate and block size last acted on, kept to tell a real change from a repeated call.
int64_t oSampleRate = 0, oBufferSize = 0;
int64_t gTick = 0;                       // audio thread
int32_t gChansActive[kMaxChannels] = {};  // audio thread
float* gChannels[ReWireDriveInput::kChannels] = {};  // audio thread
std::atomic<bool> gSomeChannelsActive{false};
// The request state at the previous idle pass; comparing it with gSomeChannelsActive yields the
// start and stop edges.
bool oSomeChannelsActive = false;
// The gate: the audio thread counts itself in, then looks at the gate
// (both sequentially consistent), so a main thread that lowered the gate
// and then sees no block in flight knows that none will touch the object.
std::atomic<bool> gAtomicOK{false};
std::atomic<int32_t> gInFlight{0};
std::atomic<NodletDevice*> theDev{nullptr};
std::atomic<bool> firstDriveAudio{false};
// While set, the mixer is told that there are no event buses.
std::atomic<bool> killAll{false};
// What the mixer was last told about event buses: 1 for the normal answer, 0 for none, -1 for not
// asked since opening.
std::atomic<int32_t> lastNotif{-1};
std::atomic<bool> ptworkaround{false};
// Raised by the idle call after it deletes the object, and consumed by a later block, which then
// has no object whose link state it could ask.
std::atomic<bool> ptworkaroundDIEDIE{false};
ConsoleLogger* cLog = nullptr;
std::vector<link::SlaveMidiEvent> midiEventsIn, midiEventsOut;  // audio thread
SyncInfo transport;                                              // audio thread
uint32_t previousPlayMode = 0;                                   // audio thread
RealtimeNotes entryNotes;

// Reserving on the main thread keeps the audio thread from allocating when it fills the lists;
// clear() in each block keeps the capacity.
void reserveLists()
{
    midiEventsIn.reserve(kMaxEventsIn);
    midiEventsOut.reserve(kMaxEventsOut + size_t(link::kMaxMidiEvents) * 4);
}

// Lowers the gate and waits for a block in progress. False when the block
// did not end in time: the object must then be left alone.
bool closeGate()
{
    // The gate has to go down before the count is read. In the other order a block could enter
    // between the two steps and go unnoticed.
    gAtomicOK.store(false, std::memory_order_seq_cst);
    const uint64_t end = PHostTimeNanos() + uint64_t(kGateWaitMs) * 1000000u;
    while (gInFlight.load(std::memory_order_seq_cst) != 0) {
        if (PHostTimeNanos() >= end) {
            Log::error("device object still in use by the audio thread, left in place");
            return false;
        }
        ::usleep(200);
    }
    return true;
}

// On a timeout theDev keeps its pointer, so a caller that wants a replacement must look at theDev
// again first.
void deleteDevice()
{
    if (!closeGate())
        return;
    NodletDevice* dev = theDev.exchange(nullptr, std::memory_order_acq_rel);
    delete dev;
}

void createDevice()
{
    auto* dev = new NodletDevice(gSampleRate.load(), gBufferSize, kChannelCount.load());
    // An object whose init failed is still published: the pointer marks the device as created, and
    // later calls do not build another.
    if (!dev->init())
        Log::error("NodletDevice::init() failed, the device plays silence");
    // The pointer is stored before the gate opens, so a block that finds the gate open also finds
    // the new object.
    theDev.store(dev, std::memory_order_release);
    gAtomicOK.store(true, std::memory_order_seq_cst);
}

void setBit(uint32_t* bits, uint32_t b)
{
    // Bit 37 lands in word 1 as bit 5.
    bits[b / 32] |= 1u << (b % 32);
}

// Returns false when the mixer's list is missing or full. Callers change their flags only after
// success, so a notice that found no room is tried again in a later block.
bool appendEvent(ReWireDriveOutput& out, const ReWireEvent& event)
{
    if (!out.events || out.eventCount >= out.eventCapacity)
        return false;
    out.events[out.eventCount++] = event;
    return true;
}

ReWireEvent targetsChanged()
{
    ReWireEvent e;
    // Zeroes the whole record, so the mixer sees no stray stack bytes in the fields that are not
    // set here.
    std::memset(&e, 0, sizeof e);
    e.type = ReWireEvent::EventInfoChanged;
    return e;
}

void copyName(char* dst, size_t size, const char* text)
{
    std::snprintf(dst, size, "%s", text);
}

} // namespace

RWDEF_EXPORT void RWDEFGetDeviceNameAndVersion(int32_t* version, char* name)
{
    if (version)
        *version = kVersion;
    if (name)
        copyName(name, 32, kDeviceName);
}

RWDEF_EXPORT void RWDEFGetDeviceInfo(ReWireDeviceInfo* info)
{
    if (!info)
        return;
    copyName(info->name, sizeof info->name, kDeviceName);
    info->version = kVersion;
    int64_t channels = getKeyLong("ReWireDevice.ReWireChannels");
    // The default has to be applied before the range check, which would otherwise turn -1 into 1
    // channel.
    if (channels == -1)
        channels = 16;
    if (channels < 1 || channels > kMaxChannels) {
        const int64_t clamped = std::clamp<int64_t>(channels, 1, kMaxChannels);
        Log::error("ReWireDevice.ReWireChannels %lld outside 1..%d, using %lld", (long long)channels, kMaxChannels,
                   (long long)clamped);
        channels = clamped;
    }
    const int32_t count = int32_t(channels);
    kChannelCount.store(count, std::memory_order_relaxed);
    info->channelCount = uint32_t(count);
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(info->channelNames[i], sizeof info->channelNames[i], "Nodlet %2d", i + 1);
        setBit(info->usedChannels, uint32_t(i));
    }
    int64_t stereo = getKeyLong("ReWireDevice.ReWireStereoChannels");
    if (stereo == -1)
        stereo = getKeyLong("ReWireStereoChannels");
    // With 5 channels, pairs 0 and 1 are marked and the last channel stays unpaired. A single
    // channel gets no pair.
    if ((stereo == -1 || stereo == 1) && count >= 2)
        for (int32_t k = 0; k < count / 2; ++k)
            setBit(info->stereoPairs, uint32_t(k));
    info->outputEventCapacity = 512;
}

RWDEF_EXPORT int32_t RWDEFOpenDevice(const ReWireOpenRecord* info)
{
    gSampleRate = info ? info->audio.sampleRate : 0;
    gBufferSize = info ? info->audio.maxBlockFrames : 0;
    std::fill(std::begin(gChansActive), std::end(gChansActive), 0);
    gTick = 0;
    reserveLists();
    // Drops the logger of an earlier open, so that opening twice does not leak it.
    delete cLog;
    cLog = nullptr;
    const std::string folder = getDeviceLogDirectory();
    if (!folder.empty())
        cLog = new ConsoleLogger(folder + kDeviceName + ".log");
    Log::info("OpenDevice(sr:%lld, bs:%lld)", (long long)gSampleRate.load(), (long long)gBufferSize);
    if (numMIDIPorts == -1) {
        int64_t ports = getKeyLong("ReWireDevice.ReWireMIDIPorts");
        if (ports == -1)
            ports = getKeyLong("ReWireMIDIPorts");
        // A missing setting gives one port and values above 64 are cut to 64. Zero is kept and
        // means no event buses are offered.
        if (ports == -1)
            ports = 1;
        else if (ports > 64)
            ports = 64;
        else if (ports < 0)
            ports = -1;
        numMIDIPorts = ports;
        Log::info("OpenDevice, will use %lld MIDI ports", (long long)numMIDIPorts);
    }
    // Both halves of the edge detection restart at false, so the first requested channel after
    // opening counts as a start.
    gSomeChannelsActive.store(false, std::memory_order_relaxed);
    oSomeChannelsActive = false;
    firstDriveAudio.store(false, std::memory_order_relaxed);
    killAll.store(false, std::memory_order_relaxed);
    gAtomicOK.store(false, std::memory_order_seq_cst);
    lastNotif.store(-1, std::memory_order_relaxed);
    if (getKeyLong("ReWireDevice.PTFix") == 1) {
        Log::info("PT Workaround enabled");
        ptworkaround = true;
    }
    return 1;
}

RWDEF_EXPORT void RWDEFGetEventInfo(ReWireEventInfo* info)
{
    const bool killed = killAll.load(std::memory_order_relaxed);
    // Recorded ahead of the early return, because the audio thread reads it to decide whether the
    // mixer still needs a change notice.
    lastNotif.store(killed ? 0 : 1, std::memory_order_relaxed);
    if (!info || numMIDIPorts < 1 || killed)
        return;
    for (int64_t b = 0; b < numMIDIPorts; ++b)
        setBit(info->buses, uint32_t(b));
}

RWDEF_EXPORT void RWDEFGetEventBusInfo(uint16_t bus, ReWireEventBusInfo* info)
{
    if (!info || numMIDIPorts < 1 || bus >= numMIDIPorts || killAll.load(std::memory_order_relaxed))
        return;
    info->usedChannels = 0xFFFF;
    std::snprintf(info->name, sizeof info->name, "Bus %d", int(bus) + 1);
}

RWDEF_EXPORT void RWDEFGetEventChannelInfo(const ReWireEventChannelKey* target, ReWireEventChannelInfo* info)
{
    if (!target || !info)
        return;
    std::fill(std::begin(info->notes), std::end(info->notes), 0xFFFFFFFFu);
    std::snprintf(info->name, sizeof info->name, "Bus:%d Chn:%d", int(target->bus) + 1, int(target->channel) + 1);
}

RWDEF_EXPORT void RWDEFGetEventControllerInfo(const ReWireEventChannelKey*, uint16_t, void*) {}

RWDEF_EXPORT void RWDEFGetEventNoteInfo(const ReWireEventChannelKey*, uint16_t, ReWireEventNoteInfo* info)
{
    if (info)
        info->used = 1;
}

RWDEF_EXPORT void RWDEFSetAudioInfo(const ReWireAudioInfo* info)
{
    if (!info)
        return;
    gSampleRate = info->sampleRate;
    gBufferSize = info->maxBlockFrames;
    Log::info("Set Audio Info(sr:%lld, bs:%lld)", (long long)gSampleRate.load(), (long long)gBufferSize);
    // An unchanged pair returns here and spares a running device the rebuild.
    if (gSampleRate.load() == oSampleRate && gBufferSize == oBufferSize)
        return;
    Log::info("detected samplerate or buffersize change");
    if (theDev.load(std::memory_order_acquire)) {
        Log::info("Set Audio Info and device was started!!");
        // The object takes rate and block size in its constructor and holds them as constants, so
        // a change needs a new object. It is created only if the old one is really gone, as
        // deletion can time out.
        deleteDevice();
        if (!theDev.load(std::memory_order_acquire))
            createDevice();
    }
    oSampleRate = gSampleRate.load();
    oBufferSize = gBufferSize;
}

RWDEF_EXPORT int32_t RWDEFLaunchPanelApp()
{
    Log::info("Launch App");
    // The panel may be launched before any channel is requested; the idle call then finds this
    // object and does not create a second one.
    if (!theDev.load(std::memory_order_acquire))
        createDevice();
    NodletDevice* dev = theDev.load(std::memory_order_acquire);
    return dev && dev->launchNodletPanel() ? 1 : 200;
}

RWDEF_EXPORT int32_t RWDEFIsPanelAppLaunched()
{
    NodletDevice* dev = theDev.load(std::memory_order_acquire);
    return dev && dev->isNodletPanelLaunched() ? 1 : 0;
}

RWDEF_EXPORT int32_t RWDEFQuitPanelApp()
{
    if (NodletDevice* dev = theDev.load(std::memory_order_acquire)) {
        dev->shutdownNodletPanel();
        if (ptworkaround)
            ::usleep(50000);
    }
    return 1;
}

// Object creation and deletion follow the audio thread's request flag from here, since building,
// waiting and freeing do not belong on that thread. Only a change of the flag acts; a steady state
// just flushes notes.
RWDEF_EXPORT void RWDEFIdle()
{
    const bool now = gSomeChannelsActive.load(std::memory_order_relaxed);
    if (now && !oSomeChannelsActive) {
        Log::info("Idle() just detected new start req");
        if (!theDev.load(std::memory_order_acquire))
            createDevice();
    } else if (!now && oSomeChannelsActive) {
        // Blocks that begin from here on skip the object, even while the log line is being
        // written.
        gAtomicOK.store(false, std::memory_order_seq_cst);
        Log::info("Idle() just detected new stop req");
        if (theDev.load(std::memory_order_acquire)) {
            deleteDevice();
            if (ptworkaround)
                ptworkaroundDIEDIE.store(true, std::memory_order_relaxed);
        }
    }
    oSomeChannelsActive = now;
    entryNotes.flush();
    // Loaded afresh, because the branches above may have created or deleted the object.
    if (NodletDevice* dev = theDev.load(std::memory_order_acquire))
        dev->flushNotes();
    launchedNodletPid();
}

RWDEF_EXPORT void RWDEFDriveAudio(const ReWireDriveInput* in, ReWireDriveOutput* out)
{
    if (!in || !out)
        return;
    midiEventsIn.clear();
    midiEventsOut.clear();
    const double rate = double(gSampleRate.load(std::memory_order_relaxed));
    // A bad transport is only noted; the block is still processed.
    if (const int32_t code = ReWire2SyncInfo(*in, transport, previousPlayMode, rate, gTick))
        entryNotes.note(RealtimeNotes::HostSyncFailed, code);
    const int32_t frames = int32_t(std::min<uint32_t>(in->frames, INT32_MAX));
    // With 5000 events reported and room for 4500, 4096 are looked at.
    const uint32_t eventsIn = std::min({in->eventCount, in->eventCapacity, kMaxEventsIn});
    for (uint32_t i = 0; in->events && i < eventsIn; ++i) {
        if (in->events[i].type != ReWireEvent::Midi)
            continue;
        link::SlaveMidiEvent e;
        if (ReWire2SlaveMidiEvent(reWireView<ReWireMidiEvent>(in->events[i]), e, frames))
            midiEventsIn.push_back(e);
    }
    // Advanced after the transport conversion, so tick counts the frames before this block: with
    // blocks of 512 the second one sees 512. It also runs on while no device exists.
    gTick += frames;
    bool some = false;
    const int32_t channels = kChannelCount.load(std::memory_order_relaxed);
    for (int32_t c = 0; c < channels; ++c) {
        gChansActive[c] = reWireBit(in->requestedChannels, uint32_t(c)) ? 1 : 0;
        some = some || gChansActive[c];
    }
    // Published even when no object exists, as this is what makes the idle call create one.
    gSomeChannelsActive.store(some, std::memory_order_relaxed);

    // Counting in must come before the gate is read, the mirror image of closeGate(). One of the
    // two threads is then sure to see the other.
    gInFlight.fetch_add(1, std::memory_order_seq_cst);
    NodletDevice* dev = gAtomicOK.load(std::memory_order_seq_cst) ? theDev.load(std::memory_order_acquire) : nullptr;
    if (some && dev) {
        // The record packs its pointers on 4-byte boundaries: the device
        // reads them from an aligned copy.
        std::memcpy(gChannels, in->channels, sizeof gChannels);
        dev->driveAudio(nullptr, gChannels, frames, midiEventsIn, midiEventsOut, transport,
                        gChansActive);
        // Channels are marked as rendered only if the device was driven; otherwise the mixer's
        // bits stay untouched.
        for (int32_t c = 0; c < channels; ++c)
            if (gChansActive[c])
                setBit(out->renderedChannels, uint32_t(c));
    }
    for (const link::SlaveMidiEvent& e : midiEventsOut) {
        if (!out->events || out->eventCount >= out->eventCapacity)
            break;
        ReWireMidiEvent m;
        std::memset(&m, 0, sizeof m);
        m.type = ReWireEvent::Midi;
        Slave2ReWireMIDIEvent(e, m);
        out->events[out->eventCount++] = reWireEvent(m);
    }
    // Still touches the object, so it must stay ahead of the final decrement.
    const bool running = dev && dev->linkState() == NodletDevice::Running;
    // Announces the buses once per start, when the link runs and the mixer's last answer was not
    // already the normal one. appendEvent stands last in the condition because it has a side
    // effect: it must run only when all other tests pass.
    if (!firstDriveAudio.load(std::memory_order_relaxed) && some && lastNotif.load(std::memory_order_relaxed) != 1
        && running && appendEvent(*out, targetsChanged())) {
        killAll.store(false, std::memory_order_relaxed);
        entryNotes.note(RealtimeNotes::FirstAudio);
        firstDriveAudio.store(true, std::memory_order_relaxed);
    }
    // With the workaround on, a stopped link withdraws the buses. killAll makes the mixer's next
    // query come back empty, and clearing firstDriveAudio lets a later start announce them again.
    if (ptworkaround && dev && !running && lastNotif.load(std::memory_order_relaxed) != 0
        && !killAll.load(std::memory_order_relaxed) && appendEvent(*out, targetsChanged())) {
        entryNotes.note(RealtimeNotes::NoMoreTargets);
        killAll.store(true, std::memory_order_relaxed);
        firstDriveAudio.store(false, std::memory_order_relaxed);
    }
    // Same withdrawal after the idle call removed the object. The request flag is cleared only
    // once the event found room.
    if (ptworkaround && ptworkaroundDIEDIE.load(std::memory_order_relaxed) && appendEvent(*out, targetsChanged())) {
        ptworkaroundDIEDIE.store(false, std::memory_order_relaxed);
        entryNotes.note(RealtimeNotes::LastAudio);
        killAll.store(true, std::memory_order_relaxed);
        firstDriveAudio.store(false, std::memory_order_relaxed);
    }
    // Must remain the last step: once the count reaches zero, a waiting main thread may delete the
    // object.
    gInFlight.fetch_sub(1, std::memory_order_seq_cst);
}

RWDEF_EXPORT int32_t RWDEFIsCloseOK()
{
    return 1;
}

RWDEF_EXPORT void RWDEFCloseDevice()
{
    if (theDev.load(std::memory_order_acquire)) {
        Log::info("Closing Device");
        deleteDevice();
    }
    // Waiting notes are written while the logger still exists; it is deleted below.
    entryNotes.flush();
    launchedNodletPid();
    delete cLog;
    cLog = nullptr;
}
