// A stand-in for the outside mixer library: the entry points the program
// binds, two devices ("Test Synth" with 8 channels and event buses 0 and 3,
// and the program's own device), and a control record the tests steer.
// Built once with every entry point and once without the idle entry point.
#include "TestMixerControl.h"

#include <algorithm>
#include <cstring>

using tarvik::ReWireAudioInfo;
using tarvik::ReWireDeviceInfo;
using tarvik::ReWireDriveInput;
using tarvik::ReWireDriveOutput;
using tarvik::ReWireEvent;
using tarvik::ReWireEventBusInfo;
using tarvik::ReWireEventChannelInfo;
using tarvik::ReWireEventChannelKey;
using tarvik::ReWireEventInfo;
using tarvik::ReWireOpenRecord;
using tarvik::test::TestMixerControl;
using tarvik::test::TestMixerDevice;

// C linkage keeps the names unmangled and default visibility keeps them exported even in a build
// that hides symbols, so a lookup by name finds them.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

TestMixerControl control;
// Changes only on an open or close that answers 1 and on a reset.
bool mixerOpen = false;

// A handle is the address of an entry in control.devices. Comparing addresses instead of casting
// means null or a foreign pointer yields nullptr, which the entry points answer with 3.
TestMixerDevice* deviceOf(void* handle)
{
    for (TestMixerDevice& d : control.devices)
        if (handle == &d)
            return &d;
    return nullptr;
}

void copyName(char* to, const char* from, size_t bytes)
{
    // strncpy writes no terminator when the source fills the space, so the last byte is set by
    // hand. bytes must be at least 1, or the subtraction wraps.
    std::strncpy(to, from, bytes - 1);
    to[bytes - 1] = '\0';
}

} // namespace

EXPORT void testMixerReset()
{
    // Assigned in place, so device handles and the pointer from testMixerControl() stay valid
    // across a reset. closeAllowedAfterIdles becomes 0, which allows closing without any idle
    // call.
    control = TestMixerControl{};
    control.openResult = 1;
    control.idleResult = 1;
    control.closeResult = 1;
    control.deviceCount = 2;
    mixerOpen = false;
    const char* names[2] = {"Test Synth", "Tarvik Nodlet Device"};
    for (int i = 0; i < 2; ++i) {
        TestMixerDevice& d = control.devices[i];
        copyName(d.name, names[i], sizeof d.name);
        d.channels = i == 0 ? 8 : 2;
        d.outputEventCapacity = 16;
        d.openResult = 1;
        d.driveResult = 1;
    }
    control.devices[0].buses[0] = 1u << 0 | 1u << 3;
}

EXPORT TestMixerControl* testMixerControl()
{
    // The static initializer runs on the first call only: defaults are there before the first
    // read, and later calls keep what a test has set.
    static const bool once = (testMixerReset(), true);
    (void)once;
    return &control;
}

EXPORT int32_t RWM2OpenImp(int32_t codeVersion, ReWireOpenRecord* record)
{
    ++control.opens;
    control.lastCodeVersion = codeVersion;
    // Recorded even when openResult makes the open fail.
    if (record)
        control.lastAudio = record->audio;
    if (control.openResult == 1)
        mixerOpen = true;
    return control.openResult;
}

EXPORT int32_t RWM2IsCloseOKImp(uint8_t* ok)
{
    ++control.closeOKAsks;
    // Without an open mixer the answer is 200 and ok is left unwritten, though the ask still
    // counts.
    if (!mixerOpen)
        return 200;
    bool panels = false;
    for (const TestMixerDevice& d : control.devices)
        panels = panels || d.panelRunning;
    // Idle calls count from the last reset, not from the first ask: with 3, the third idle call
    // allows closing. A running panel on either device still holds it back.
    const bool allowed = control.closeAllowedAfterIdles < 0 ? false : control.idles >= control.closeAllowedAfterIdles;
    *ok = allowed && !panels ? 1 : 0;
    return 1;
}

EXPORT int32_t RWM2CloseImp()
{
    ++control.closes;
    if (control.closeResult == 1)
        mixerOpen = false;
    return control.closeResult;
}

EXPORT int32_t RWM2GetDeviceCountImp(uint32_t* count)
{
    *count = uint32_t(control.deviceCount);
    return 1;
}

EXPORT int32_t RWM2GetDeviceInfoImp(uint32_t index, ReWireDeviceInfo* info)
{
    if (!info || info->size != sizeof *info)
        return 3;
    // Wraps, so a deviceCount steered above 2 still gets information for each index (index 3 reads
    // device 1), while opening such an index answers 3.
    const TestMixerDevice& d = control.devices[index % 2];
    copyName(info->name, d.name, sizeof info->name);
    info->channelCount = d.channels;
    // Only the names are capped at the record's size; channelCount is reported as steered, even
    // above kMaxChannels.
    for (uint32_t c = 0; c < std::min(d.channels, ReWireDeviceInfo::kMaxChannels); ++c) {
        char name[32] = "Channel ";
        // The prefix takes 8 characters, so the digit lands at index 8 and the zeroed rest ends
        // the string. Digits repeat after nine: channel index 9 is "Channel 1" again.
        name[8] = char('1' + c % 9);
        copyName(info->channelNames[c], name, sizeof info->channelNames[c]);
    }
    info->outputEventCapacity = d.outputEventCapacity;
    return 1;
}

EXPORT int32_t RWM2GetDeviceInfoByHandleImp(void*, ReWireDeviceInfo*)
{
    return 3;
}

EXPORT int32_t RWM2OpenDeviceImp(uint32_t index, void** handle)
{
    if (index >= 2)
        return 3;
    TestMixerDevice& d = control.devices[index];
    // A refused open leaves the handle unwritten.
    if (d.openResult != 1)
        return d.openResult;
    d.open = true;
    *handle = &d;
    return 1;
}

EXPORT int32_t RWM2IsCloseDeviceOKImp(void* handle, uint8_t* ok)
{
    TestMixerDevice* d = deviceOf(handle);
    if (!d)
        return 3;
    *ok = d->panelRunning ? 0 : 1;
    return 1;
}

EXPORT int32_t RWM2CloseDeviceImp(void* handle)
{
    TestMixerDevice* d = deviceOf(handle);
    if (!d)
        return 3;
    d->open = false;
    return 1;
}

EXPORT int32_t RWM2DriveAudioImp(void* handle, ReWireDriveInput* in, ReWireDriveOutput* out)
{
    TestMixerDevice* d = deviceOf(handle);
    if (!d || !in || !out || in->size != sizeof *in || out->size != sizeof *out)
        return 3;
    ++d->drives;
    // This copies the record's pointers, not what they point to, so the events are copied
    // separately below.
    d->lastIn = *in;
    d->lastInEventCount = std::min<uint32_t>(in->eventCount, in->eventCapacity);
    // The count keeps its full value while the copy stops at the array's 1000 entries: 1200 events
    // within capacity give lastInEventCount 1200 and 1000 stored.
    const uint32_t kept = std::min<uint32_t>(d->lastInEventCount, sizeof d->lastInEvents / sizeof(ReWireEvent));
    if (in->events && kept)
        std::memcpy(d->lastInEvents, in->events, kept * sizeof(ReWireEvent));
    // A failing drive has already been recorded, but leaves the output untouched and the reply
    // queued for the next drive that succeeds.
    if (d->driveResult != 1)
        return d->driveResult;
    std::memset(out->renderedChannels, 0, sizeof out->renderedChannels);
    for (uint32_t c = 0; c < std::min(d->channels, ReWireDriveInput::kChannels); ++c) {
        if (!tarvik::reWireBit(in->requestedChannels, c) || !in->channels[c])
            continue;
        // Each channel gets its own constant level, 0.125 for the first up to 1.0 for the eighth,
        // so a test can tell them apart.
        std::fill(in->channels[c], in->channels[c] + in->frames, 0.125f * float(c + 1));
        tarvik::setReWireBit(out->renderedChannels, c);
    }
    const uint32_t n = std::min(d->replyCount, out->eventCapacity);
    if (out->events && n)
        std::memcpy(out->events, d->reply, n * sizeof(ReWireEvent));
    // With two replies and claimedCount 5000, two events are written and 5000 reported. Zero means
    // unset.
    out->eventCount = d->claimedCount ? d->claimedCount : n;
    d->replyCount = 0;
    d->claimedCount = 0;
    return 1;
}

#ifndef TEST_MIXER_WITHOUT_IDLE
EXPORT int32_t RWM2IdleImp()
{
    // Counts whatever idleResult says; IsCloseOK compares against this number.
    ++control.idles;
    return control.idleResult;
}
#endif

EXPORT int32_t RWM2LaunchPanelAppImp(void* handle)
{
    TestMixerDevice* d = deviceOf(handle);
    if (!d)
        return 3;
    ++d->launches;
    d->panelRunning = true;
    return 1;
}

EXPORT int32_t RWM2IsPanelAppLaunchedImp(void* handle, uint8_t* launched)
{
    TestMixerDevice* d = deviceOf(handle);
    if (!d)
        return 3;
    *launched = d->panelRunning ? 1 : 0;
    return 1;
}

EXPORT int32_t RWM2QuitPanelAppImp(void* handle)
{
    TestMixerDevice* d = deviceOf(handle);
    if (!d)
        return 3;
    ++d->quits;
    d->panelRunning = false;
    return 1;
}

EXPORT int32_t RWM2GetEventInfoImp(void* handle, ReWireEventInfo* info)
{
    TestMixerDevice* d = deviceOf(handle);
    if (!d || !info || info->size != sizeof *info)
        return 3;
    std::memcpy(info->buses, d->buses, sizeof info->buses);
    return 1;
}

EXPORT int32_t RWM2GetEventBusInfoImp(void* handle, uint16_t bus, ReWireEventBusInfo* info)
{
    TestMixerDevice* d = deviceOf(handle);
    // bus can reach 65535 but the map holds 8 * 32 = 256 bits, so the range test must come before
    // the bit is read.
    if (!d || !info || bus >= 256 || !tarvik::reWireBit(d->buses, bus))
        return 3;
    // Bus 3 of the first device exists with an empty name, unlike a missing bus, which answers 3.
    copyName(info->name, bus == 0 ? "Main" : "", sizeof info->name);
    return 1;
}

EXPORT int32_t RWM2GetEventChannelInfoImp(void* handle, const ReWireEventChannelKey* key,
                                          ReWireEventChannelInfo* info)
{
    TestMixerDevice* d = deviceOf(handle);
    if (!d || !key || !info || key->channel > 15 || !tarvik::reWireBit(d->buses, key->bus))
        return 3;
    // Two named channels per bus.
    if (key->channel > 1)
        return 3;
    copyName(info->name, key->channel == 0 ? "Lead" : "Bass", sizeof info->name);
    return 1;
}

EXPORT int32_t RWM2GetControllerInfoImp()
{
    return 3;
}

EXPORT int32_t RWM2GetNoteInfoImp()
{
    return 3;
}

EXPORT int32_t RWM2SetAudioInfoImp(ReWireAudioInfo* info)
{
    ++control.audioInfos;
    // Shares lastAudio with the open call, so it holds whichever settings came last.
    if (info)
        control.lastAudio = *info;
    return 1;
}
