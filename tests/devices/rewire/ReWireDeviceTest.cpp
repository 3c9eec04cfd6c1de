/*
 * Drives one ReWire module against the test mixer library and checks both sides: what the library
 * received in its last drive call and what the module exposes as pins, buffers, events and
 * transport. Tests queue replies on the synth record, call drive or process, and read the result,
 * often one block later because replies take effect after the block that carried them. Log lines
 * and bus changes raised while driving appear after the manager's guiIdle, so those checks run it
 * first.
 */
#include "ReWireTestSupport.h"

#include "devices/rewire/ReWireDevice.h"
#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "support/AllocationGuard.h"
#include "support/FakeNodletContext.h"

#include <memory>

namespace tarvik::test {
namespace {

// Following needs just a UID from a source; the tests write the sync info of the base class
// directly.
class TestSource : public SyncSource {
public:
    std::string getSourceUID() const override { return "UID_src"; }
};

class ReWireDeviceTest : public MixerFixture {
protected:
    // The module goes before the base class destroys the manager, because its destructor gives the
    // device back to the manager's entry.
    void TearDown() override
    {
        module.reset();
        MixerFixture::TearDown();
    }

    // The module of the 8-channel device, initialised in a patch at 44100 Hz
    // and 64 frames.
    ReWireDevice& make(int32_t index = 0)
    {
        // Skipped when a test has opened the mixer itself: openMixer installs the bundle again,
        // and create_symlink throws if the link exists.
        if (!ReWireManager::instance()->isOpen())
            openMixer();
        // makeModule runs before reset drops the old module, and it returns null while the device
        // is taken. A test that makes the same device twice must therefore reset module first, or
        // init would be called on null.
        module.reset(static_cast<ReWireDevice*>(
            ReWireManager::instance()->makeModule(index == 0 ? "Test Synth" : "Tarvik Nodlet Device", index)));
        module->init(&context, &dsp);
        return *module;
    }
    TestMixerDevice& synth() { return mixer->devices[0]; }
    void connectOutput(int32_t pin) { module->channelConnectionOperation(Nodlet::Outputs, pin, Nodlet::Connect); }
    static std::string key(const char* item) { return std::string("ReWireDevices.Test Synth.") + item; }
    // Queues an event for the device to return from a drive; replyCount is the next free slot, so
    // replies keep their order.
    void reply(const ReWireEvent& event) { synth().reply[synth().replyCount++] = event; }
    static MIDIEvent message(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset = 0)
    {
        MIDIEvent m;
        m.status = status;
        m.data1 = data1;
        m.data2 = data2;
        m.offset = offset;
        return m;
    }

    // Declaration order matters: context is built with the address of dsp, and module, declared
    // last, is destroyed while both still exist.
    DSPInfo dsp{44100, 64, 512, 4, 0, 0};
    FakeNodletContext context{&dsp};
    std::unique_ptr<ReWireDevice> module;
};

TEST_F(ReWireDeviceTest, PinsFollowTheDeviceAndItsSettings)
{
    struct Case {
        const char* item;
        int32_t value;  // -1000: absent
        uint32_t samples;
        uint32_t midi;
    };
    // Settings written by one case stay for the next ones. AudioChannels is still 2 when the
    // MIDIChannels cases run, which is why they expect 2 sample outputs. Values outside the range
    // give all 8 channels for audio, but 0 ports for MIDI.
    for (const Case& c : {Case{"AudioChannels", -1000, 8, 2}, Case{"AudioChannels", 0, 8, 2},
                          Case{"AudioChannels", 20, 8, 2}, Case{"AudioChannels", 2, 2, 2},
                          Case{"MIDIChannels", 300, 2, 0}, Case{"MIDIChannels", -1, 2, 0},
                          Case{"MIDIChannels", 4, 2, 4}}) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.value));
        if (c.value != -1000)
            writeConfigIntValue(key(c.item), c.value);
        ReWireDevice& device = make();
        EXPECT_EQ(device.getNumOutputs(SignalSample), c.samples);
        EXPECT_EQ(device.getNumOutputs(SignalMIDI), c.midi);
        EXPECT_EQ(device.getNumInputs(SignalMIDI), c.midi);
        EXPECT_EQ(device.getConnectors(Nodlet::Outputs)[0].name, "Channel 1");
        // Frees the device, so that the next make gets a new module with the changed settings.
        module.reset();
    }
}

TEST_F(ReWireDeviceTest, OpensTheDeviceWithItsApplicationAndGivesItBack)
{
    ReWireDevice& device = make();
    EXPECT_TRUE(device.isActive());
    EXPECT_TRUE(synth().open);
    EXPECT_EQ(synth().launches, 1);
    EXPECT_TRUE(log.has("Test Synth panel OK1"));
    EXPECT_FALSE(ReWireManager::instance()->devices()[0].available);
    // A device in use has no second module to give: the request returns null until the first one
    // is gone.
    EXPECT_EQ(ReWireManager::instance()->makeModule("Test Synth", 0), nullptr);
    ASSERT_FALSE(context.events.empty());
    EXPECT_EQ(context.events[0].kind, InstanceEvent::Rename);

    module.reset();
    EXPECT_EQ(synth().quits, 1);
    EXPECT_TRUE(log.has("Test Synth Close Panel on dtor success"));
    const ReWireDeviceEntry& entry = ReWireManager::instance()->devices()[0];
    EXPECT_TRUE(entry.available);
    EXPECT_EQ(entry.module, nullptr);
    // The handle outlives the module, and that lets a later module or the manager's idle pass use
    // the open device.
    EXPECT_EQ(entry.handle, &synth());

    // The device stays open: the next module does not open it again.
    synth().openResult = 9;
    // An open attempt would now fail with 9, so an active module proves that the kept handle was
    // used.
    EXPECT_TRUE(make().isActive());
}

TEST_F(ReWireDeviceTest, AFailedOpenLeavesTheModuleInactive)
{
    // The mixer is opened first, so that 42 is in place before make lets the module open its
    // device.
    openMixer();
    synth().openResult = 42;
    ReWireDevice& device = make();
    EXPECT_FALSE(device.isActive());
    const std::vector<unsigned> kinds = context.kinds();
    ASSERT_EQ(kinds.back(), 5u);
    EXPECT_STREQ(context.events.back().text, "Failed to start Test Synth error:42");
    // Start and process must be harmless on an inactive module: neither reaches the device.
    device.start();
    device.process();
    EXPECT_EQ(synth().drives, 0);
}

TEST_F(ReWireDeviceTest, FreeRunningTransportAdvancesByTempoAndFrames)
{
    ReWireDevice& device = make();
    device.start();
    device.drive(2205);
    EXPECT_EQ(synth().lastIn.playMode, 1u);
    EXPECT_EQ(synth().lastIn.songPosition, 0u);
    EXPECT_DOUBLE_EQ(device.transport().songPosition, 1536.0);
    device.drive(2205);
    EXPECT_EQ(synth().lastIn.songPosition, 1536u);
    EXPECT_DOUBLE_EQ(device.transport().songPosition, 3072.0);
}

TEST_F(ReWireDeviceTest, TheDeviceSteersTheTransport)
{
    ReWireDevice& device = make();
    device.start();
    ReWireLoopEvent loop{};
    loop.type = ReWireEvent::Loop;
    loop.loopStart = 1000;
    loop.loopEnd = 3000;
    loop.loopOn = 1;
    reply(reWireEvent(loop));
    ReWireValueEvent tempo{};
    tempo.type = ReWireEvent::Tempo;
    tempo.value = 60000;
    reply(reWireEvent(tempo));
    // The loop and tempo replies come back with this block, so its own advance still uses 120 bpm.
    device.drive(2205);  // at the entry tempo: 0 -> 1536
    device.drive(2205);  // 60 bpm: 1536 + 768 = 2304
    EXPECT_DOUBLE_EQ(device.transport().songPosition, 2304.0);
    EXPECT_EQ(synth().lastIn.tempo, 60000u);
    // 2304 + 768 = 3072 lies 72 past the loop end of 3000, and that excess is kept: 1000 + 72 =
    // 1072.
    device.drive(2205);  // 3072 reaches the loop end: wraps to 1072
    EXPECT_DOUBLE_EQ(device.transport().songPosition, 1072.0);
    device.drive(2205);
    // Mode 2 tells the device that the position jumped, here by the loop wrap; a block that simply
    // continues carries mode 1.
    EXPECT_EQ(synth().lastIn.playMode, 2u);
    EXPECT_EQ(synth().lastIn.songPosition, 1072u);

    // A stop request with the loop off, then a play request at a new
    // position.
    ReWireEvent stop{};
    stop.type = ReWireEvent::StopRequest;
    reply(stop);
    loop.loopOn = 0;
    reply(reWireEvent(loop));
    // Two drives are needed: the first brings the requests back, the second shows the device the
    // stopped transport.
    device.drive(64);
    device.drive(64);
    EXPECT_EQ(synth().lastIn.playMode, 0u);
    ReWireValueEvent to{};
    to.type = ReWireEvent::Reposition;
    to.value = 15360;
    reply(reWireEvent(to));
    ReWireEvent play{};
    play.type = ReWireEvent::PlayRequest;
    reply(play);
    device.drive(64);
    device.drive(64);
    // Play resumes at the requested position, one quarter note in, and is announced as a jump for
    // a single block; the next one is back to mode 1.
    EXPECT_EQ(synth().lastIn.playMode, 2u);
    EXPECT_EQ(synth().lastIn.songPosition, 15360u);
    device.drive(64);
    EXPECT_EQ(synth().lastIn.playMode, 1u);
}

TEST_F(ReWireDeviceTest, FollowingASourcePassesItsTransport)
{
    ReWireDevice& device = make();
    device.start();
    TestSource source;
    SyncInfo& info = source.getSourceSyncInfo();
    info.ppqPos = 2.5;
    info.tempo = 90;
    info.playing = 1;
    info.timeSigNumerator = 0;
    // The device is told its source and added as a listener before connectListeners, so the sync
    // info is in place for the drive that follows.
    device.setSyncSource(&source);
    source.addListener(&device);
    source.connectListeners();
    device.drive(64);
    // 2.5 quarters times 15360 is 38400, and the tempo is passed in thousandths of a bpm. The
    // numerator of 0 is replaced by 4.
    EXPECT_EQ(synth().lastIn.songPosition, 38400u);
    EXPECT_EQ(synth().lastIn.tempo, 90000u);
    EXPECT_EQ(synth().lastIn.signatureNumerator, 4u);
    EXPECT_EQ(synth().lastIn.playMode, 2u);
    device.drive(64);
    EXPECT_EQ(synth().lastIn.playMode, 1u);
    // The change of source is noticed while driving but logged by the idle pass.
    ReWireManager::instance()->guiIdle(66);
    EXPECT_TRUE(log.has("ReWire slaving changed on: Test Synth Now slaved"));

    device.setSyncSource(nullptr);
    device.drive(64);
    // Leaving the source counts as a jump too, so the device gets mode 2 once more.
    EXPECT_EQ(synth().lastIn.playMode, 2u);
    ReWireManager::instance()->guiIdle(66);
    EXPECT_TRUE(log.has("ReWire slaving changed on: Test Synth Now free running"));
}

// Channel messages only, note-on at 0 as note-off, each port to its bus
// (buses 0 and 3 are ports 1 and 2), at most the record's 1000 events.
TEST_F(ReWireDeviceTest, MIDIReachesTheDeviceOnItsBuses)
{
    ReWireDevice& device = make();
    EXPECT_EQ(device.busOfPort(0), 0);
    EXPECT_EQ(device.busOfPort(1), 3);
    device.start();
    device.getMIDIInputEvents(0).push_back(message(0xF0, 1, 2));
    // Status 0x93 is a note-on on channel 3 and its velocity is 0, so it arrives as kind 0x80. The
    // 0xF0 message on the other port is dropped, which leaves one event.
    device.getMIDIInputEvents(1).push_back(message(0x93, 60, 0, 7));
    device.drive(64);
    ASSERT_EQ(synth().lastInEventCount, 1u);
    const ReWireMidiEvent sent = reWireView<ReWireMidiEvent>(synth().lastInEvents[0]);
    EXPECT_EQ(sent.type, ReWireEvent::Midi);
    EXPECT_EQ(sent.bus, 3);
    EXPECT_EQ(sent.channel, 3);
    EXPECT_EQ(sent.kind, 0x80);
    EXPECT_EQ(sent.data1, 60);
    EXPECT_EQ(sent.frameOffset, 7);

    // Port 1 is emptied so that the 1200 messages are the whole input: 1000 fit, and the idle pass
    // reports the other 200.
    device.getMIDIInputEvents(1).clear();
    device.getMIDIInputEvents(0).assign(1200, message(0xB0, 7, 100));
    device.drive(64);
    EXPECT_EQ(synth().lastInEventCount, 1000u);
    ReWireManager::instance()->guiIdle(66);
    EXPECT_TRUE(log.contains("200 MIDI events"));
}

TEST_F(ReWireDeviceTest, MIDIInfoNamesBusesAndChannels)
{
    ReWireDevice& device = make();
    const std::string text = device.getParameter(ReWireDevice::ParamMIDIInfo)->getStringValue();
    EXPECT_EQ(text,
              "----MIDI In:1 (ReWire Bus 0 Main)----\nchn: 1 Lead\nchn: 2 Bass\n"
              "----MIDI In:2 (ReWire Bus 3)----\nchn: 1 Lead\nchn: 2 Bass\n");

    // The device changes its buses: the text follows on the GUI side.
    synth().buses[0] = 1u << 5;
    ReWireEvent changed{};
    changed.type = ReWireEvent::EventInfoChanged;
    reply(changed);
    device.drive(64);
    // Driving merely notes the change. The old bus map stays in force until the idle pass rebuilds
    // it, and bus 3 then belongs to no port, hence -1.
    EXPECT_EQ(device.busOfPort(0), 0);
    ReWireManager::instance()->guiIdle(66);
    EXPECT_EQ(device.busOfPort(0), 5);
    EXPECT_EQ(device.portOfBus(3), -1);
}

// The device's MIDI goes to the port of its bus; a count the device claims
// past the buffer it was given is cut to that buffer.
TEST_F(ReWireDeviceTest, DeviceEventsAreBoundedAndRouted)
{
    ReWireDevice& device = make();
    device.start();
    ReWireMidiEvent note{};
    note.type = ReWireEvent::Midi;
    note.bus = 3;
    note.channel = 2;
    note.kind = 0x90;
    note.data1 = 64;
    note.data2 = 90;
    note.frameOffset = -4;
    reply(reWireEvent(note));
    synth().claimedCount = 1000000;
    device.drive(64);
    // The single real note survives the false count. Bus 3 leads to port 1, kind 0x90 and channel
    // 2 join to 0x92, and the negative offset is raised to 0.
    ASSERT_EQ(device.getMIDIOutputEvents(1).size(), 1u);
    EXPECT_EQ(device.getMIDIOutputEvents(1)[0].status, 0x92);
    EXPECT_EQ(device.getMIDIOutputEvents(1)[0].offset, 0);
    EXPECT_TRUE(device.getMIDIOutputEvents(0).empty());
}

TEST_F(ReWireDeviceTest, OnlyConnectedChannelsAreRequestedAndCopied)
{
    ReWireDevice& device = make();
    connectOutput(1);
    device.start();
    device.process();
    // The request is a bit mask: output 1 is bit 1, so the word is 2.
    EXPECT_EQ(synth().lastIn.requestedChannels[0], 2u);
    EXPECT_EQ(device.getSampleOutputBuffer(1)[10], Sample(0.25));
    EXPECT_EQ(device.getSampleOutputBuffer(0)[10], Sample(0));

    // The device stops rendering the channel: zeroed once.
    synth().channels = 0;
    // The buffer still holds 0.25 from the block before, which would sound again if the module did
    // not clear it.
    device.process();
    EXPECT_EQ(device.getSampleOutputBuffer(1)[10], Sample(0));
}

// Without connected outputs the hand-out drives, once per block, without
// MIDI input; with one, process does.
TEST_F(ReWireDeviceTest, TheDeviceRunsOncePerBlock)
{
    ReWireDevice& device = make();
    device.start();
    device.getMIDIInputEvents(0).push_back(message(0x90, 60, 100));
    device.connectListeners();
    // connectListeners has already driven this block, so process must not do it again. The queued
    // note is not sent.
    device.process();
    EXPECT_EQ(synth().drives, 1);
    EXPECT_EQ(synth().lastInEventCount, 0u);

    connectOutput(0);
    device.connectListeners();
    device.process();
    // With output 0 connected, connectListeners leaves the work to process: one more drive, not
    // two.
    EXPECT_EQ(synth().drives, 2);
    EXPECT_EQ(synth().lastIn.requestedChannels[0], 1u);
}

TEST_F(ReWireDeviceTest, DrivingNeitherAllocatesNorLogs)
{
    ReWireDevice& device = make();
    connectOutput(0);
    device.start();
    // 1100 messages exceed the 1000 the record holds, so the overflow path runs under the guard as
    // well.
    device.getMIDIInputEvents(0).assign(1100, message(0x90, 60, 100));
    ReWireMidiEvent note{};
    note.type = ReWireEvent::Midi;
    note.kind = 0x90;
    for (int i = 0; i < 16; ++i)
        reply(reWireEvent(note));
    // A failing drive takes the error path inside the guard, where logging directly would
    // allocate.
    synth().driveResult = 3;
    // Room is reserved beforehand, so that events recorded by the fake context do not count as
    // allocations of the module.
    context.events.reserve(64);
    const size_t lines = log.lines().size();
    const uint64_t before = AllocationGuard::allocations();
    {
        AllocationGuard guard;
        device.connectListeners();
        device.process();
        synth().driveResult = 1;
        device.process();
    }
    EXPECT_EQ(AllocationGuard::allocations(), before);
    EXPECT_EQ(log.lines().size(), lines);
    EXPECT_EQ(device.getProcessingMode(), Nodlet::ModeBypass);
    // The error code was kept while driving and becomes a log line here.
    ReWireManager::instance()->guiIdle(66);
    EXPECT_TRUE(log.has("Test Synth ReWire Error:3"));
}

TEST_F(ReWireDeviceTest, StopTellsTheDeviceAndIdleKeepsItRunning)
{
    ReWireDevice& device = make();
    device.start();
    device.drive(64);
    const int drives = synth().drives;
    device.stop();
    EXPECT_FALSE(device.isRunning());
    // Stopping costs one extra drive with play mode 0, so the device learns that the transport
    // halted.
    EXPECT_EQ(synth().drives, drives + 1);
    EXPECT_EQ(synth().lastIn.playMode, 0u);
    EXPECT_TRUE(log.has("Stopping ReWire device Test Synth"));
    ReWireManager::instance()->guiIdle(66);
    // A stopped module is still driven once per idle pass, with a full block of 64 frames.
    EXPECT_EQ(synth().drives, drives + 2);
    EXPECT_EQ(synth().lastIn.frames, 64u);
}

} // namespace
} // namespace tarvik::test
