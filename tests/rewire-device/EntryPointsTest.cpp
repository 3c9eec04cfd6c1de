/*
 * Drives the ReWire device as a mixer would, from querying its names and buses to rendering
 * blocks. Some tests load the device library through TestMixerHost, so that settings read once per
 * load are read afresh; others call the entry points and conversions linked into this program. A
 * setting has to be written before the library or device that reads it is started. Rendering needs
 * a requested channel, then an idle pass that creates the device object, then an attached
 * application. The later tests walk through that sequence, also with a second thread and with no
 * application at all.
 */
#include "platform/preferences/Settings.h"
#include "rewire-device/DeviceTestFolder.h"
#include "rewire-device/FakeApplication.h"
#include "rewire-device/ReWireConversions.h"
#include "rewire-device/ReWireDeviceEntryPoints.h"
#include "rewire-device/TestMixerHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bitset>
#include <cmath>
#include <cstring>
#include <thread>

namespace tarvik::test {
namespace {

void setKey(const char* key, int32_t value)
{
    writeConfigIntValue(setting::ApplicationId, key, value);
    flushConfig(setting::ApplicationId);
}

// Counts the set bits in the first count words; the caller must pass the array's real length, for
// example 8 words for 256 channels.
int bits(const uint32_t* words, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += int(std::bitset<32>(words[i]).count());
    return n;
}

class EntryPointsTest : public ::testing::Test {
protected:
    DeviceTestFolder folder;
};

// Each case loads the library afresh: what it reads once per load is read
// again.
TEST_F(EntryPointsTest, DeviceInfoAnnouncesNamedChannelsAndStereoPairs)
{
    struct Case {
        int32_t channels, stereo;  // -1: not set
        uint32_t count;
        int pairs;
    } cases[] = {{-1, -1, 16, 8}, {-1, 0, 16, 0}, {1, -1, 1, 0}, {7, 1, 7, 3}, {200, -1, 96, 48}, {0, -1, 1, 0}};
    for (const Case& c : cases) {
        setKey("ReWireDevice.ReWireChannels", c.channels);
        setKey("ReWireDevice.ReWireStereoChannels", c.stereo);
        TestMixerHost host(NODLET_DEVICE_LIBRARY);
        ASSERT_TRUE(host.isLoaded());
        static ReWireDeviceInfo info;
        // The record is static and outlives each round, so bits left from a larger channel count
        // would otherwise spoil the next sum.
        std::memset(&info, 0, sizeof info);
        host.entry().getDeviceInfo(&info);
        EXPECT_STREQ(info.name, "Tarvik Nodlet Device");
        EXPECT_EQ(info.version, 1000000u);
        EXPECT_EQ(info.channelCount, c.count) << c.channels;
        EXPECT_EQ(bits(info.usedChannels, 8), int(c.count));
        EXPECT_EQ(bits(info.stereoPairs, 4), c.pairs) << c.channels << " " << c.stereo;
        // The two spaces are intended: a one-digit number takes up two places.
        EXPECT_STREQ(info.channelNames[0], "Nodlet  1");
        EXPECT_EQ(info.outputEventCapacity, 512u);
    }
    TestMixerHost host(NODLET_DEVICE_LIBRARY);
    int32_t version = 0;
    char name[32];
    host.entry().getDeviceNameAndVersion(&version, name);
    EXPECT_EQ(version, 1000000);
    EXPECT_STREQ(name, "Tarvik Nodlet Device");
}

TEST_F(EntryPointsTest, MidiBusesAreReadOncePerLoadedLibrary)
{
    struct Case {
        int32_t ports;
        int buses;
    } cases[] = {{-1, 1}, {100, 64}, {0, 0}, {3, 3}};
    for (const Case& c : cases) {
        setKey("ReWireDevice.ReWireMIDIPorts", c.ports);
        TestMixerHost host(NODLET_DEVICE_LIBRARY);
        ReWireOpenRecord open;
        open.audio.sampleRate = 44100;
        open.audio.maxBlockFrames = 256;
        ASSERT_EQ(host.entry().openDevice(&open), 1);
        ReWireEventInfo events{};
        host.entry().getEventInfo(&events);
        EXPECT_EQ(bits(events.buses, 8), c.buses) << c.ports;
        ReWireEventBusInfo bus{};
        host.entry().getEventBusInfo(0, &bus);
        EXPECT_STREQ(bus.name, c.buses ? "Bus 1" : "") << c.ports;
        // Asks for the bus just past the last one. Nothing is checked afterwards; the call merely
        // has to return.
        host.entry().getEventBusInfo(uint16_t(c.buses), &bus);
        // Read once: a changed setting waits for the next load.
        setKey("ReWireDevice.ReWireMIDIPorts", 5);
        // Opens the device a second time without closing it, the moment at which a setting read
        // per opening would change the count from, say, 3 to 5.
        host.entry().openDevice(&open);
        ReWireEventInfo again{};
        host.entry().getEventInfo(&again);
        EXPECT_EQ(bits(again.buses, 8), c.buses);
        host.entry().closeDevice();
    }
    ReWireEventChannelInfo channel{};
    // Bus and channel count from zero here but from one in the name, hence "Bus:1 Chn:2".
    const ReWireEventChannelKey key{0, 1};
    RWDEFGetEventChannelInfo(&key, &channel);
    EXPECT_STREQ(channel.name, "Bus:1 Chn:2");
    EXPECT_EQ(bits(channel.notes, 4), 128);
    ReWireEventNoteInfo note{};
    RWDEFGetEventNoteInfo(&key, 60, &note);
    EXPECT_EQ(note.used, 1);
}

TEST_F(EntryPointsTest, MixerTransportBecomesTheLinksRecord)
{
    ReWireDriveInput in{};
    in.frames = 512;
    // Tempo comes in thousandths of a beat per minute, so 120000 is 120.0.
    in.tempo = 120000;
    in.signatureNumerator = 4;
    in.signatureDenominator = 4;
    in.playMode = 1;
    SyncInfo sync;
    // This and sync live on from call to call, which lets the conversion tell a change of play
    // mode from a mode that is merely held.
    uint32_t previous = 0;
    struct Case {
        uint32_t ticks;
        double ppq, bar;
    } cases[] = {{15360, 1.0, 0.0}, {61440, 4.0, 4.0}, {15360 * 6, 6.0, 4.0}};
    for (const Case& c : cases) {
        in.songPosition = c.ticks;
        EXPECT_EQ(ReWire2SyncInfo(in, sync, previous, 44100.0, 1000), 0);
        EXPECT_EQ(sync.tempo, 120.0);
        EXPECT_EQ(sync.ppqPos, c.ppq);
        EXPECT_EQ(sync.barStartPos, c.bar);
        EXPECT_EQ(sync.samplePosition, 1000.0);
        EXPECT_EQ(sync.playing, 1);
    }
    // Play mode 1 to 0 is a change in that block only; 2 in every block.
    const uint32_t modes[] = {0, 0, 2, 2};
    const int changed[] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        in.playMode = modes[i];
        ReWire2SyncInfo(in, sync, previous, 44100.0, 0);
        EXPECT_EQ(sync.changed, changed[i]) << i;
    }
    // A stopped mixer with tempo 0 and signature 0/0.
    std::memset(&in, 0, sizeof in);
    in.frames = 512;
    in.songPosition = 0x7FFFFFFF;
    EXPECT_EQ(ReWire2SyncInfo(in, sync, previous, 44100.0, 0), 0);
    EXPECT_EQ(sync.playing, 0);
    // Tempo and signature are zero here and would be divisors in a plain calculation of the bar,
    // so the result is checked for infinity and NaN.
    EXPECT_TRUE(std::isfinite(sync.barStartPos));
    EXPECT_GE(sync.samplesToNextBar, 0);
}

TEST_F(EntryPointsTest, MidiConvertsBothWays)
{
    struct Case {
        uint16_t bus;
        int32_t position;
        uint8_t port;
        int32_t offset;
    } cases[] = {{0, 10, 0, 10}, {300, -5, 254, 0}, {255, 512, 254, 511}, {63, 1000, 63, 511}};
    for (const Case& c : cases) {
        ReWireMidiEvent m{};
        m.type = ReWireEvent::Midi;
        m.bus = c.bus;
        m.channel = 3;
        m.kind = 0xB0;
        // Wider than a MIDI data byte on purpose: just the low bits may pass, so 0x107 arrives as
        // 0x07 and can't spill into another field.
        m.data1 = 0x107;
        m.data2 = 64;
        m.frameOffset = c.position;
        link::SlaveMidiEvent e{};
        ASSERT_TRUE(ReWire2SlaveMidiEvent(m, e, 512));
        EXPECT_EQ(e.port, c.port) << c.bus;
        EXPECT_EQ(e.frameOffset, c.offset) << c.position;
        // The kind 0xB0 and channel 3 are joined into one status byte.
        EXPECT_EQ(e.status, 0xB3);
        EXPECT_EQ(e.data1, 0x07);
    }
    ReWireMidiEvent sysex{};
    sysex.kind = 0xF0;
    link::SlaveMidiEvent e{};
    // The conversion can refuse an event, so a caller has to test the result before using e.
    EXPECT_FALSE(ReWire2SlaveMidiEvent(sysex, e, 512));

    ReWireMidiEvent back{};
    // The way back splits the status 0x91 into kind 0x90 and channel 1 and raises a negative
    // offset to 0.
    Slave2ReWireMIDIEvent(link::SlaveMidiEvent{0x91, 60, 100, 200, -4, 0}, back);
    EXPECT_EQ(back.bus, 254);
    EXPECT_EQ(back.channel, 1);
    EXPECT_EQ(back.kind, 0x90);
    EXPECT_EQ(back.frameOffset, 0);
}

TEST_F(EntryPointsTest, WithoutAProgramTheLaunchAnswers200)
{
    TestMixerHost host(NODLET_DEVICE_LIBRARY);
    // Asking to quit with nothing running, even before the device is opened, still counts as
    // success.
    EXPECT_EQ(host.entry().quitPanelApp(), 1);
    ReWireOpenRecord open;
    open.audio.sampleRate = 44100;
    open.audio.maxBlockFrames = 441;
    ASSERT_EQ(host.entry().openDevice(&open), 1);
    EXPECT_EQ(host.entry().launchPanelApp(), 200);
    EXPECT_EQ(host.entry().isPanelAppLaunched(), 0);
    host.entry().closeDevice();
}

// The in-process entry points with an application attached to the device.
class DrivenDevice : public EntryPointsTest {
protected:
    void SetUp() override
    {
        setKey("ReWireDevice.ReWireChannels", 2);
        ReWireOpenRecord open;
        open.audio.sampleRate = 44100;
        open.audio.maxBlockFrames = 256;
        RWDEFOpenDevice(&open);
        // Larger than the capacities passed to drive(), so that an event written past the limit
        // lands in memory the test owns and can inspect.
        outEvents.assign(40, ReWireEvent{});
    }
    void TearDown() override { RWDEFCloseDevice(); }
    // Renders one block of 256 frames as the mixer would. Both records are cleared first, so their
    // pointers have to be set again for each call, after the vectors have been refilled.
    void drive(bool requested, uint32_t capacity, uint32_t eventsIn = 0)
    {
        std::memset(&in, 0, sizeof in);
        in.frames = 256;
        in.tempo = 120000;
        in.signatureNumerator = in.signatureDenominator = 4;
        in.playMode = 1;
        inEvents.assign(eventsIn, ReWireEvent{});
        for (uint32_t i = 0; i < eventsIn; ++i) {
            ReWireMidiEvent m{};
            m.type = ReWireEvent::Midi;
            m.kind = 0x90;
            m.data1 = uint16_t(i % 128);
            m.frameOffset = int32_t(i % 256);
            inEvents[i] = reWireEvent(m);
        }
        in.events = inEvents.data();
        in.eventCount = in.eventCapacity = eventsIn;
        // A marker value: 9.0 still there after the call means the device did not touch the
        // buffer, while 0.5 is what the fake application renders.
        left.assign(256, 9.0f);
        in.channels[0] = left.data();
        if (requested)
            setReWireBit(in.requestedChannels, 0);
        std::memset(&out, 0, sizeof out);
        std::fill(outEvents.begin(), outEvents.end(), ReWireEvent{});
        out.events = outEvents.data();
        out.eventCapacity = capacity;
        RWDEFDriveAudio(&in, &out);
    }
    ReWireDriveInput in;
    ReWireDriveOutput out;
    std::vector<ReWireEvent> inEvents, outEvents;
    std::vector<float> left;
};

TEST_F(DrivenDevice, OutputEventsStopAtTheMixersCapacity)
{
    drive(true, 32);
    EXPECT_EQ(left[0], 9.0f);  // no device object until the idle pass
    // The block before asked for a channel, and this idle pass creates the device object. It has
    // to come before the application, which attaches to the device's end of the link.
    RWDEFIdle();
    FakeApplication app(folder.temp());
    ASSERT_TRUE(app.attach());
    // The device's end takes the attach on its own thread.
    for (int i = 0; i < 200 && left[0] != 0.5f; ++i) {
        // Each try drives another block, since the application answers only when a block is
        // requested; after about a second of sleeping the loop gives up.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        drive(true, 32, 100);
    }
    EXPECT_EQ(left[0], 0.5f);
    EXPECT_TRUE(reWireBit(out.renderedChannels, 0));
    // The application echoes all 100 events, but the mixer's array takes 32.
    EXPECT_EQ(out.eventCount, 32u);
    EXPECT_EQ(outEvents[32].type, 0);  // nothing past the capacity
    // The announce came once the link ran, in the block after it answered.
    drive(true, 32);
    drive(true, 32);
    int notified = 0;
    for (uint32_t i = 0; i < out.eventCount; ++i)
        notified += outEvents[i].type == ReWireEvent::EventInfoChanged;
    // Just the last block is examined and the announce may have gone out in an earlier one, so 0
    // is as good as 1; two would mean it was repeated.
    EXPECT_LE(notified, 1);
    drive(true, 0, 10);
    EXPECT_EQ(out.eventCount, 0u);
}

// The gate: the main thread deletes and re-creates the device object while
// the audio thread drives it (run under the thread sanitizer).
TEST_F(DrivenDevice, DeletingTheDeviceNeverOverlapsABlock)
{
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        // The thread has buffers and records of its own, because sharing the fixture's would be a
        // race in the test itself.
        std::vector<float> buffer(256);
        std::vector<ReWireEvent> events(8);
        ReWireDriveInput i{};
        ReWireDriveOutput o{};
        int n = 0;
        while (!stop) {
            std::memset(&i, 0, sizeof i);
            i.frames = 256;
            i.tempo = 120000;
            i.signatureNumerator = i.signatureDenominator = 4;
            i.playMode = 1;
            i.channels[0] = buffer.data();
            // Five blocks ask for the channel and the next five don't, so the idle calls on the
            // main thread find reasons both to create the device object and to delete it.
            if ((n++ / 5) % 2 == 0)
                setReWireBit(i.requestedChannels, 0);
            std::memset(&o, 0, sizeof o);
            o.events = events.data();
            o.eventCapacity = uint32_t(events.size());
            RWDEFDriveAudio(&i, &o);
            // Counted after the call has returned, so the number stands for finished blocks.
            blocks.fetch_add(1);
            std::this_thread::yield();
        }
    });
    // Each round waits for the audio thread to have driven two more blocks
    // (however slow the machine), so every idle call and change of the audio
    // settings meets blocks under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool driven = true;
    for (int k = 0; k < 60 && driven; ++k) {
        const int before = blocks.load();
        RWDEFIdle();
        // Happens in 6 of the 60 rounds, at k = 5, 15 and so on to 55. The block size differs each
        // time, from 261 to 311 frames, and stays above the 256 that the audio thread drives.
        if (k % 10 == 5) {
            ReWireAudioInfo info;
            info.sampleRate = 44100;
            info.maxBlockFrames = 256 + uint32_t(k);
            RWDEFSetAudioInfo(&info);
        }
        // The first new count may belong to a block that was already under way; the second proves
        // a whole block began and ended since. Past the deadline, driven turns false and ends the
        // outer loop too, so a stuck audio thread can't hang the test.
        while (blocks.load() < before + 2 && (driven = std::chrono::steady_clock::now() < deadline))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Closes while the audio thread is still driving, which puts this call to the same test.
    // Stopping the thread first would lose that.
    RWDEFCloseDevice();
    stop = true;
    audio.join();
    EXPECT_TRUE(driven) << "the audio thread stopped driving after " << blocks.load() << " blocks";
    // Sixty rounds of at least two blocks each.
    EXPECT_GE(blocks.load(), 120);
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

// With "ReWireDevice.PTFix" the buses are withdrawn while no application
// answers, and after the device object is gone.
TEST_F(EntryPointsTest, TheHostWorkaroundWithdrawsTheBusesWhileNothingAnswers)
{
    setKey("ReWireDevice.PTFix", 1);
    setKey("ReWireDevice.ReWireChannels", 2);
    TestMixerHost host(NODLET_DEVICE_LIBRARY);
    const TestMixerHost::EntryPoints& e = host.entry();
    ReWireOpenRecord open;
    open.audio.sampleRate = 44100;
    open.audio.maxBlockFrames = 256;
    ASSERT_EQ(e.openDevice(&open), 1);
    std::vector<float> buffer(256);
    std::vector<ReWireEvent> events(8);
    // Drives one block and returns how many bus-change announcements came with it.
    auto drive = [&](bool requested) {
        ReWireDriveInput in{};
        in.frames = 256;
        in.channels[0] = buffer.data();
        if (requested)
            setReWireBit(in.requestedChannels, 0);
        ReWireDriveOutput out{};
        std::fill(events.begin(), events.end(), ReWireEvent{});
        out.events = events.data();
        out.eventCapacity = uint32_t(events.size());
        e.driveAudio(&in, &out);
        int changed = 0;
        for (uint32_t i = 0; i < out.eventCount; ++i)
            changed += events[i].type == ReWireEvent::EventInfoChanged;
        return changed;
    };
    // Nothing can be withdrawn yet: this request merely leads the idle pass that follows to create
    // the device object.
    drive(true);
    e.idle();
    EXPECT_EQ(drive(true), 1);  // no application: withdrawn once
    EXPECT_EQ(drive(true), 0);
    ReWireEventInfo info{};
    e.getEventInfo(&info);
    EXPECT_EQ(bits(info.buses, 8), 0);
    drive(false);
    e.idle();  // the device object goes
    // The withdrawal is announced again once the object is gone, even in a block that asks for no
    // channel, and the next block stays quiet.
    EXPECT_EQ(drive(false), 1);
    EXPECT_EQ(drive(false), 0);
    e.closeDevice();
}

} // namespace
} // namespace tarvik::test
