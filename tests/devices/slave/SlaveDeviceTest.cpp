#include "devices/DeviceTestSupport.h"
#include "devices/manager/DeviceManager.h"
#include "devices/slave/SlaveDevice.h"
#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
#include "model/context/DSPInfo.h"
#include "model/module/Link.h"
#include "util/SyncInfo.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/link/LinkClient.h"
#include "platform/link/LinkFiles.h"
#include "platform/link/LinkLayout.h"
#include "platform/link/trv_ah_server.h"
#include "platform/preferences/Settings.h"
#include "support/AllocationGuard.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace {

using link::SlaveMidiEvent;

// The host's side: the link's client on a thread of its own that sends one
// process request every 2 ms (transport, three MIDI events, its block size
// and rate) and keeps what came back.
class HostSide {
public:
    HostSide(const std::string& folder, int32_t rate, int32_t frames) : client(folder), rate_(rate), frames_(frames)
    {
        opened = client.open(rate, frames);
        thread_ = std::thread([this] { run(); });
    }
    ~HostSide()
    {
        stop_ = true;
        thread_.join();
        client.close();
    }

    // Replies from now on (earlier ones may predate the start of processing).
    bool waitMoreReplies(int count) { return waitReplies(replies.load() + count); }
    bool waitReplies(int count, int ms = 5000)
    {
        const uint64_t end = PHostTimeNanos() + uint64_t(ms) * 1000000u;
        while (replies.load() < count && PHostTimeNanos() < end)
            PmilliSleep(2);
        return replies.load() >= count;
    }
    struct Result {
        std::vector<float> channel0, channel1;
        std::vector<SlaveMidiEvent> midi;
    };
    Result last()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return last_;
    }
    // Channel 0 of every reply kept since the call.
    void keepReplies()
    {
        std::lock_guard<std::mutex> guard(lock_);
        kept_.clear();
        keeping_ = true;
    }
    std::vector<std::vector<float>> keptReplies()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return kept_;
    }

    link::LinkClient client;
    bool opened = false;
    std::atomic<bool> paused{false};
    std::atomic<int> replies{0};
    // Note-offs the patch sent back.
    std::atomic<int> noteOffs{0};
    // The pause between two requests.
    std::atomic<int> gapMicros{2000};
    // Filled into the audio area before each request (what no channel
    // written leaves there).
    std::atomic<float> areaFill{0.0f};

private:
    void run()
    {
        while (!stop_) {
            uint8_t* block = paused ? nullptr : client.acquireBlock();
            if (!block) {
                PmilliSleep(1);
                continue;
            }
            link::SlaveSharedInfo* info = link::sharedInfo(block);
            SyncInfo sync;
            sync.playing = 1;
            sync.sampleRate = rate_;
            sync.ppqPos = 8.5;
            sync.barStartPos = 8.0;
            std::memcpy(info->client.syncInfo, &sync, sizeof sync);
            info->client.buffSizeClient = frames_;
            info->client.sampleRateClient = rate_;
            info->client.midiStreamInNumEvents = 3;
            info->client.midiIn[0] = SlaveMidiEvent{0x90, 60, 100, 0, 10, 0};
            info->client.midiIn[1] = SlaveMidiEvent{0x80, 61, 0, 0, 5, 0};
            info->client.midiIn[2] = SlaveMidiEvent{0x90, 62, 100, 3, 0, 0};  // no such port
            float* area = link::audioChannel(block, 0, frames_);
            std::fill(area, area + 2 * frames_, areaFill.load());
            if (client.exchange(1)) {
                std::lock_guard<std::mutex> guard(lock_);
                last_.channel0.assign(area, area + frames_);
                last_.channel1.assign(area + frames_, area + 2 * frames_);
                const int32_t n = link::boundedEventCount(info->server.midiStreamOutNumEvents);
                last_.midi.assign(info->server.midiOut, info->server.midiOut + n);
                for (const SlaveMidiEvent& e : last_.midi)
                    if ((e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data2 == 0))
                        noteOffs.fetch_add(1);
                if (keeping_)
                    kept_.push_back(last_.channel0);
                replies.fetch_add(1);
            }
            client.releaseBlock();
            std::this_thread::sleep_for(std::chrono::microseconds(gapMicros.load()));
        }
    }

    const int32_t rate_;
    const int32_t frames_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    Result last_;
    bool keeping_ = false;
    std::vector<std::vector<float>> kept_;
    std::thread thread_;
};

class SlaveDeviceTest : public ::testing::Test {
protected:
    // Polls pred every 5 ms for at most 5 s.
    template <class Pred>
    static bool waitUntil(Pred pred)
    {
        const uint64_t end = PHostTimeNanos() + 5000000000ull;
        while (!pred() && PHostTimeNanos() < end)
            PmilliSleep(5);
        return pred();
    }
    void SetUp() override
    {
        DeviceManager::destroy();
        SlaveDevice::setLinkFolder(folder.path());
        SlaveDevice::setWaiter(nullptr);
        writeConfigIntValue(setting::ReWireDevice_ReWireChannels, 2);
        host = std::make_unique<PatchHost>(44100, 64);
    }
    void TearDown() override
    {
        host.reset();
        DeviceManager::destroy();
        SlaveDevice::setLinkFolder("");
        SlaveDevice::setWaiter(nullptr);
        writeConfigIntValue(setting::ReWireDevice_ReWireChannels, 16);
    }
    DeviceManager& devices() { return *DeviceManager::instance(); }
    NodletInstance* instance() { return &host->instance(); }

    // The ReWire record claimed and its module in the patch, acquired.
    SlaveDevice& addDevice()
    {
        SlaveDeviceRecord record;
        record.displayName = "Nodlet ReWire";
        record.uniqueName = "ReWire";
        record.outs = 96;
        record.available = record.valid = true;
        devices().setSlaveDevices({record});
        EXPECT_TRUE(devices().reserveSlaveDevice(instance(), 0));
        auto& device = host->add(new SlaveDevice("SlaveDuplex_0", 0, 2, 0, 96, "ReWire"));
        devices().getSlaveDevice(0)->dev = &device;
        device.acquire();
        return device;
    }
    TestModule& constant(Sample level)
    {
        auto* m = new TestModule();
        m->pins(SignalSample, 0, 1);
        m->outputLevel = level;
        return host->add(m);
    }

    ScratchFolder folder;
    std::unique_ptr<PatchHost> host;
};

TEST_F(SlaveDeviceTest, EachRequestRunsABlockWithTheHostsMidiTransportAndSummedInputs)
{
    SlaveDevice& device = addDevice();
    ASSERT_EQ(device.getNumOuts(), 2);
    // Input 0 gets two cables (summed), input 1 one; the host's MIDI goes
    // straight back to it.
    host->link(constant(0.25), 0, device, 0);
    host->link(constant(0.5), 0, device, 0);
    host->link(constant(-0.5), 0, device, 1);
    host->link(device, 0, device, 2);

    HostSide side(folder.path(), 44100, 64);
    ASSERT_TRUE(side.opened);
    ASSERT_TRUE(devices().playStop(instance(), true));
    EXPECT_TRUE(device.isDriving());
    ASSERT_TRUE(side.waitMoreReplies(3));
    // Requests that come before the play request has finished are answered
    // without a block: wait for three blocks, then one more reply.
    for (int i = 0; i < 100 && devices().getProcessCount(instance()) < 3u * 64u; ++i)
        ASSERT_TRUE(side.waitMoreReplies(1));
    ASSERT_TRUE(side.waitMoreReplies(1));
    const HostSide::Result r = side.last();
    ASSERT_EQ(r.channel0.size(), 64u);
    for (size_t i = 0; i < 64; ++i) {
        ASSERT_EQ(r.channel0[i], 0.75f) << i;
        ASSERT_EQ(r.channel1[i], -0.5f) << i;
    }
    // Sorted by offset (stable); the event of a port the module lacks dropped.
    ASSERT_EQ(r.midi.size(), 2u);
    EXPECT_EQ(r.midi[0].status, 0x80);
    EXPECT_EQ(r.midi[0].frameOffset, 5);
    EXPECT_EQ(r.midi[1].status, 0x90);
    EXPECT_EQ(r.midi[1].data1, 60);
    EXPECT_EQ(r.midi[1].frameOffset, 10);
    EXPECT_EQ(r.midi[1].port, 0);
    EXPECT_GE(devices().getProcessCount(instance()), 3u * 64u);

    // The request path neither allocates nor logs: one request served on
    // this thread while the host is quiet.
    side.paused = true;
    PmilliSleep(20);
    static link::SlaveSharedInfo info;
    std::memset(&info, 0, sizeof info);
    info.client.buffSizeClient = 64;
    info.client.sampleRateClient = 44100;
    info.client.midiStreamInNumEvents = 1 << 30;  // bound to 1353
    for (SlaveMidiEvent& e : info.client.midiIn)
        e = SlaveMidiEvent{0x90, 1, 2, 0, 7, 0};
    {
        LogCapture log;
        const uint64_t before = AllocationGuard::allocations();
        ASSERT_NE(device.getServer(), nullptr);
        pthread_mutex_lock(&device.getServer()->mutex);
        {
            AllocationGuard guard;
            SlaveDevice::innerCallback(&info, &device);
        }
        pthread_mutex_unlock(&device.getServer()->mutex);
        EXPECT_EQ(AllocationGuard::allocations(), before);
        EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_EQ(info.server.midiStreamOutNumEvents, 1353);
    EXPECT_EQ(device.getSourceSyncInfo().ppqPos, 0.0);  // an empty record read as stopped
    side.paused = false;
    ASSERT_TRUE(side.waitMoreReplies(2));
    EXPECT_EQ(device.getSourceSyncInfo().ppqPos, 8.5);

    ASSERT_TRUE(devices().playStop(instance(), false));
    EXPECT_FALSE(device.isDriving());
    EXPECT_TRUE(side.client.waitDetached(3000));
}

// A disabled device's requests read its cables all the same, and the block
// walk gathers for it: a producer only it reads gathers every input of its
// own, discrete cables included, so the note it sends counts the discrete
// event of the block.
TEST_F(SlaveDeviceTest, AMIDIProducerReadOnlyByTheDeviceGathersAllItsInputs)
{
    SlaveDevice& device = addDevice();
    auto* made = new TestModule();
    made->pins(SignalMIDI, 0, 1);
#ifdef NODLET_DISCRETE
    made->pins(SignalDiscrete, 1, 0);
    auto* value = new TestModule();
    value->pins(SignalDiscrete, 0, 1);
    value->onProcess = [](TestModule& self) {
        self.getDiscreteOutputEvents(0).clear();
        self.getDiscreteOutputEvents(0).push_back(DiscreteEvent{});
    };
    host->add(value);
#endif
    made->onProcess = [](TestModule& self) {
        uint8_t heard = 0;
#ifdef NODLET_DISCRETE
        heard = uint8_t(self.getDiscreteInputEvents(0).size());
#endif
        self.getMIDIOutputEvents(0).push_back(MIDIEvent{0x90, uint8_t(60 + heard), 100, 0, 3});
    };
    TestModule& notes = host->add(made);
#ifdef NODLET_DISCRETE
    ASSERT_TRUE(host->link(*value, 0, notes, 0));
#endif
    ASSERT_TRUE(host->link(notes, 0, device, 2));
    device.setEnabled(false);

    HostSide side(folder.path(), 44100, 64);
    ASSERT_TRUE(side.opened);
    ASSERT_TRUE(devices().playStop(instance(), true));
    for (int i = 0; i < 100 && devices().getProcessCount(instance()) < 3u * 64u; ++i)
        ASSERT_TRUE(side.waitMoreReplies(1));
    ASSERT_TRUE(side.waitMoreReplies(1));
    const HostSide::Result r = side.last();
    ASSERT_EQ(r.midi.size(), 1u);
    EXPECT_EQ(r.midi[0].frameOffset, 3);
#ifdef NODLET_DISCRETE
    EXPECT_EQ(r.midi[0].data1, 61);
#else
    EXPECT_EQ(r.midi[0].data1, 60);
#endif
    ASSERT_TRUE(devices().playStop(instance(), false));
    EXPECT_TRUE(side.client.waitDetached(3000));
}

TEST_F(SlaveDeviceTest, WithoutAMasterTheUserIsToldAndNothingPlays)
{
    RecordingMessenger messenger;
    LogCapture log;
    SlaveDevice& device = addDevice();
    EXPECT_FALSE(devices().playStop(instance(), true));
    EXPECT_FALSE(device.isDriving());
    instance()->OnIdle(0);
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0], "Master Not found!\nUnable to load " + folder.path() + "/nodlet.pid");
    EXPECT_TRUE(log.contains("SlaveDevice::onPlay() failure!!!!"));
}

TEST_F(SlaveDeviceTest, OtherHostSettingsRestartProcessingAtThem)
{
    LogCapture log;
    SlaveDevice& device = addDevice();
    HostSide side(folder.path(), 44100, 128);
    ASSERT_TRUE(devices().playStop(instance(), true));
    const uint64_t end = PHostTimeNanos() + 3000000000ull;
    while (!device.isResetRequested() && PHostTimeNanos() < end)
        PmilliSleep(2);
    ASSERT_TRUE(device.isResetRequested());
    EXPECT_EQ(devices().getProcessCount(instance()), 0u);

    // The GUI thread applies the host's settings and serves again.
    instance()->OnIdle(0);
    EXPECT_TRUE(log.contains("dsp mismatch!! client: 128,44100 nodlet: 64,44100"));
    EXPECT_EQ(instance()->getDSPInfo()->bufferSize, 128u);
    EXPECT_TRUE(device.isDriving());

    EXPECT_FALSE(device.isResetRequested());
    ASSERT_TRUE(side.waitMoreReplies(3));
    EXPECT_GE(devices().getProcessCount(instance()), 2u * 128u);
    EXPECT_EQ(devices().getProcessCount(instance()) % 128, 0u);
}

TEST_F(SlaveDeviceTest, AHostThatGoesAwayIsServedAgainWhenItsParamsFileChanges)
{
    SlaveDevice& device = addDevice();
    auto first = std::make_unique<HostSide>(folder.path(), 44100, 64);
    link::FileStamp stamp;
    ASSERT_TRUE(link::fileStamp(folder / "nodlet.params", stamp));
    SlaveDevice::setParamsFileStamp(stamp);
    ASSERT_TRUE(devices().playStop(instance(), true));
    ASSERT_TRUE(first->waitMoreReplies(2));

    first.reset();
    EXPECT_TRUE(waitUntil([&] { return !device.isServerRunning(); }));
    EXPECT_TRUE(device.isDriving());  // still playing, without requests

    // The next host's params file, written within the same second as the
    // last one, is seen all the same.
    HostSide second(folder.path(), 44100, 64);
    const timespec same[2] = {{stamp.seconds, 0}, {stamp.seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "nodlet.params").c_str(), same, 0), 0);
    device.idle();
    EXPECT_NE(SlaveDevice::paramsFileStamp(), stamp);
    EXPECT_TRUE(device.isServerRunning());
    EXPECT_TRUE(second.waitReplies(2));
    ASSERT_TRUE(devices().playStop(instance(), false));
}

// The link ends while the params file stays as it was (the host gave up on
// a request, or wrote a file that looks like the last): the idle pass
// attaches again, and while the host's end is not there it says so and
// tries again a second later; a host that serves another application is
// left to it until its next params file.
TEST_F(SlaveDeviceTest, ALinkThatEndsIsAttachedAgainAndAFailedAttachIsTriedAgainUnlessRefused)
{
    LogCapture log;
    SlaveDevice& device = addDevice();
    HostSide side(folder.path(), 44100, 64);
    link::FileStamp stamp;
    ASSERT_TRUE(link::fileStamp(folder / "nodlet.params", stamp));
    SlaveDevice::setParamsFileStamp(stamp);
    ASSERT_TRUE(devices().playStop(instance(), true));
    ASSERT_TRUE(side.waitMoreReplies(2));

    side.paused = true;
    side.client.close();
    ASSERT_TRUE(waitUntil([&] { return !device.isServerRunning(); }));
    EXPECT_TRUE(waitUntil([&] {
        device.idle();
        return log.contains("SlaveDevice: attaching to ReWire failed, trying again in a second");
    }));
    EXPECT_TRUE(log.contains("SlaveDevice: the link to ReWire ended, attaching again"));
    EXPECT_FALSE(device.isServerRunning());

    // Back, but serving another application: refused once, and tried again
    // only at the next params file.
    ASSERT_TRUE(side.client.open(44100, 64));
    ASSERT_TRUE(link::fileStamp(folder / "nodlet.params", stamp));
    SlaveDevice::setParamsFileStamp(stamp);
    link::trv_ah_server_t* other = link::trv_ah_server_create(folder.path());
    ASSERT_EQ(link::trv_ah_server_attach(other, int32_t(::getpid())), 0);
    side.paused = false;
    EXPECT_TRUE(waitUntil([&] {
        device.idle();
        return log.contains("SlaveDevice: ReWire serves another application, attaching again at its next params file");
    }));
    EXPECT_FALSE(device.isServerRunning());
    link::trv_ah_server_destroy(other);
    const timespec later[2] = {{stamp.seconds + 10, 0}, {stamp.seconds + 10, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "nodlet.params").c_str(), later, 0), 0);
    device.idle();
    EXPECT_TRUE(device.isServerRunning());
    EXPECT_TRUE(side.waitMoreReplies(2));
    ASSERT_TRUE(devices().playStop(instance(), false));
}

TEST_F(SlaveDeviceTest, CancelledWaitDetachesAndLeavesThePatchStopped)
{
    LogCapture log;
    SlaveDevice& device = addDevice();
    HostSide side(folder.path(), 44100, 64);
    side.paused = true;
    int waits = 0;
    SlaveDevice::setWaiter([&](const std::string& title, const std::string& message, const std::atomic<bool>&) {
        ++waits;
        EXPECT_EQ(title, "Nodlet Slave Device");
        EXPECT_EQ(message, "Waiting for ReWire master application to start audio processing...");
        return false;
    });
    EXPECT_FALSE(devices().playStop(instance(), true));
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(device.isDriving());
    EXPECT_TRUE(log.contains("onPlay() waitDialog cancel hit!"));
    EXPECT_TRUE(side.client.waitDetached(3000));
}

// The patch-wide silence of a hold that removes an adapter, or of a patch
// closing, fades as the audio device's does: the host hears the block
// before it ramp down, silence (not what it left in the block) while the
// blocks are held, and the first block after ramp up again.
TEST_F(SlaveDeviceTest, HeldBlocksFadeOutAndBackInInsteadOfCutting)
{
    SlaveDevice& device = addDevice();
    host->link(constant(0.5), 0, device, 0);
    HostSide side(folder.path(), 44100, 64);
    side.areaFill = 9.0f;
    // Well inside the time the fade waits for a block to play it.
    side.gapMicros = 200;
    ASSERT_TRUE(devices().playStop(instance(), true));
    ASSERT_TRUE(waitUntil([&] { return side.last().channel0.size() == 64 && side.last().channel0[0] == 0.5f; }));
    side.keepReplies();
    ASSERT_TRUE(side.waitMoreReplies(3));
    {
        GraphChangeHold hold(instance());
        instance()->fadeOutBlocks();
        ASSERT_TRUE(side.waitMoreReplies(4));
    }
    ASSERT_TRUE(side.waitMoreReplies(4));
    const std::vector<std::vector<float>> heard = side.keptReplies();
    ASSERT_TRUE(devices().playStop(instance(), false));

    expectFadeOutAndIn(heard, 0.5f);
}

TEST_F(SlaveDeviceTest, ChannelsBeyondTheSharedBlockAreRefusedWithAMessage)
{
    writeConfigIntValue(setting::ReWireDevice_ReWireChannels, 97);
    RecordingMessenger messenger;
    SlaveDevice& device = addDevice();
    host->link(constant(0.5), 0, device, 0);
    host->link(device, 0, device, 97);
    HostSide side(folder.path(), 44100, 64);
    side.areaFill = 9.0f;
    ASSERT_TRUE(devices().playStop(instance(), true));
    ASSERT_TRUE(side.waitMoreReplies(3));
    instance()->OnIdle(0);
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_NE(messenger.messages[0].find("Unable to send audio to ReWire"), std::string::npos);
    const HostSide::Result r = side.last();
    EXPECT_EQ(r.channel0.front(), 9.0f);  // nothing written
    EXPECT_EQ(r.midi.size(), 2u);          // MIDI still flows
    ASSERT_TRUE(devices().playStop(instance(), false));
}

// Cables into the device (its channel 1, its MIDI input) and out of it (its
// MIDI output) change beside its blocks, outside a hold and in a delete
// and its undo: each step lasts four of the host's requests, through which
// the modules feeding it play on (apart counts its blocks) and no request
// finds the graph busy; the
// device's channels are silent meanwhile and play again after. The note
// sent to the host before a step and released during it is released.
TEST_F(SlaveDeviceTest, CablesIntoAndOutOfTheDeviceChangeBesideItsBlocks)
{
    SlaveDevice& device = addDevice();
    ASSERT_TRUE(host->link(constant(0.5), 0, device, 0));
    std::atomic<int> apartRuns{0};
    TestModule& apart = constant(0.25);
    apart.onProcess = [&](TestModule&) { apartRuns.fetch_add(1); };
    ASSERT_TRUE(host->link(apart, 0, device, 1));
    std::atomic<int> play{0};  // 1 note-on, 2 note-off, taken by the next block
    auto* notes = new TestModule();
    notes->pins(SignalMIDI, 0, 1);
    notes->onProcess = [&](TestModule& self) {
        self.midiPorts().out(0).clear();
        if (const int what = play.exchange(0))
            self.midiPorts().out(0).push_back(MIDIEvent{0x90, 70, uint8_t(what == 1 ? 100 : 0), 0, 1});
    };
    ASSERT_TRUE(host->link(host->add(notes), 0, device, 2));
    auto* made = new SteppedModule();
    made->pins(SignalSample, 0, 1).pins(SignalMIDI, 1, 0);
    SteppedModule* slow = &host->add(made);

    HostSide hostSide(folder.path(), 44100, 64);
    ASSERT_TRUE(devices().playStop(instance(), true));
    ASSERT_TRUE(waitUntil([&] { return hostSide.last().channel0.size() == 64 && hostSide.last().channel0[0] == 0.5f; }));
    play = 1;
    ASSERT_TRUE(waitUntil([&] { return play.load() == 0; }));
    ASSERT_TRUE(hostSide.waitMoreReplies(2));
    hostSide.areaFill = 9.0f;
    int steps = 0, apartInSteps = 0;
    auto inStep = [&] {
        if (steps++ == 0)
            play = 2;
        const int before = apartRuns.load();
        hostSide.waitMoreReplies(4);
        apartInSteps += apartRuns.load() - before;
    };
    slow->inStep = inStep;
    hostSide.keepReplies();
    NodletGroup& root = host->root();
    auto cable = [&](Nodlet& from, int32_t out, Nodlet& to, int32_t in) {
        Link link;
        link.producerUID = from.getUID();
        link.producerOutput = out;
        link.listenerUID = to.getUID();
        link.listenerInput = in;
        return link;
    };
    ASSERT_TRUE(root.linkNodlets(cable(*slow, 0, device, 1), true));
    ASSERT_TRUE(root.unlinkNodlets(cable(*slow, 0, device, 1), true));
    ASSERT_TRUE(root.linkNodlets(cable(device, 0, *slow, 0), true));
    {
        GraphChangeHold hold(instance());
        instance()->freeRemoved(root.removeNodlet(slow->getUID(), true, false));
    }
    {
        GraphChangeHold hold(instance());
        made = new SteppedModule();
        made->pins(SignalSample, 0, 1).pins(SignalMIDI, 1, 0);
        slow = &host->add(made);
        slow->inStep = inStep;
        ASSERT_TRUE(root.linkNodlets(cable(*slow, 0, device, 1), true));
        ASSERT_TRUE(root.linkNodlets(cable(device, 0, *slow, 0), true));
    }
    slow->inStep = nullptr;
    ASSERT_TRUE(hostSide.waitMoreReplies(4));
    const std::vector<std::vector<float>> heard = hostSide.keptReplies();
    ASSERT_TRUE(devices().playStop(instance(), false));
    EXPECT_EQ(steps, 6);  // slow's end of each cable made or taken away
    EXPECT_EQ(device.busyBlocks(), 0u);
    EXPECT_GE(apartInSteps, steps * 3);
    EXPECT_GE(hostSide.noteOffs.load(), 1);
    int silent = 0;
    for (const std::vector<float>& reply : heard)
        silent += std::all_of(reply.begin(), reply.end(), [](float x) { return x == 0.0f; }) ? 1 : 0;
    EXPECT_GE(silent, steps * 3);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back()[0], 0.5f);
}

} // namespace
} // namespace tarvik::test
