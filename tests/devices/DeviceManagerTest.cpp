/*
 * Exercises the device manager from outside: who drives a patch (a timer, an audio device or a
 * slave device), when playing is refused, and what the user and the log are told. Most tests build
 * a patch with makeHost, hand the manager records that point at fake devices, reserve and then
 * acquire one, and call playStop with true to play and false to stop. The outcome is read back
 * through isPlaying, getTimer, the fakes' counters and captured messages. The manager is a
 * singleton, so the fixture destroys it around every test, and the next call to instance() builds
 * a fresh one.
 */
#include "devices/manager/DeviceManager.h"
#include "devices/manager/MixerAudioSettings.h"
#include "devices/timers/OfflineTimer.h"
#include "devices/timers/SysTimer.h"
#include "devices/DeviceTestSupport.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/UnknownNodlet.h"
#include "support/LogCapture.h"
#include "support/FakeNodletContext.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"
#include "platform/preferences/Settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tarvik::test {
namespace {

// A module that counts its starts and stops.
class StartCounter : public Nodlet {
public:
    StartCounter()
    {
        declare("com.tarvik.test.StartCounter", getInstanceName());
        setChannels(SignalSample, 0, 1);
    }
    void process() override {}
    void start() override { ++starts; }
    // Counts the stop and still passes it on to the base class, so the module ends up stopped as
    // any other would.
    void stop() override
    {
        ++stops;
        Nodlet::stop();
    }
    int starts = 0;
    int stops = 0;
};

class DeviceManagerTest : public ::testing::Test {
protected:
    // A manager left over from another test would bring its devices, timers and already read
    // settings along.
    void SetUp() override { DeviceManager::destroy(); }
    void TearDown() override
    {
        // The patch goes while the manager still exists; the device lists are emptied after that,
        // and the manager goes last.
        host.reset();
        // The fake devices of a test are gone by now: nothing may stop them.
        if (DeviceManager* manager = DeviceManager::existing()) {
            manager->setAudioDevices({});
            manager->setSlaveDevices({});
        }
        DeviceManager::destroy();
    }
    DeviceManager& devices() { return *DeviceManager::instance(); }
    // A second call replaces the patch, but the new PatchHost is built before the old one is
    // freed. Pointers taken from instance() earlier are stale afterwards.
    void makeHost(int rate = 48000, int block = 256) { host = std::make_unique<PatchHost>(rate, block); }
    // Needs makeHost first: without a host this dereferences a null pointer.
    NodletInstance* instance() { return &host->instance(); }

    std::unique_ptr<PatchHost> host;
};

TEST_F(DeviceManagerTest, OverloadThresholdComesFromTheSettingInPercent)
{
    {
        // The inner block ends this capture before the setting changes, so the second capture
        // holds just the lines of the second manager.
        LogCapture log;
        DeviceManager::instance();
        EXPECT_TRUE(log.contains("CPU Overload Warning at 100"));
        EXPECT_DOUBLE_EQ(devices().getOverloadThreshold(), 1.0);
    }
    DeviceManager::destroy();
    // The setting is read while a manager is being built, which is why the old one is destroyed
    // first and the capture below starts before devices() is called. 80 percent becomes a
    // threshold of 0.8.
    writeConfigIntValue("DSP.cpuOverloadWarning", 80);
    LogCapture log;
    EXPECT_DOUBLE_EQ(devices().getOverloadThreshold(), 0.8);
    EXPECT_TRUE(log.contains("CPU Overload Warning at 80"));
    // The setting outlives the manager, so it is put back for the tests that follow.
    writeConfigIntValue("DSP.cpuOverloadWarning", 100);
}

TEST_F(DeviceManagerTest, WorkerLoadsAreTakenOnceAndOverloadFlagOnce)
{
    makeHost();
    // One load is stored but three are asked for: the missing two are filled with 0, giving 0.25,
    // 0, 0. Taking also clears what was stored, so the second call yields three zeros.
    devices().storeWorkerLoads(instance(), std::vector<float>{0.25f});
    std::vector<float> first, second;
    devices().takeWorkerLoads(instance(), first, 3);
    devices().takeWorkerLoads(instance(), second, 3);
    EXPECT_EQ(first, (std::vector<float>{0.25f, 0.0f, 0.0f}));
    EXPECT_EQ(second, (std::vector<float>{0.0f, 0.0f, 0.0f}));

    devices().setOverloadFlag(instance());
    EXPECT_TRUE(devices().takeOverloadFlag(instance()));
    EXPECT_FALSE(devices().takeOverloadFlag(instance()));
}

TEST_F(DeviceManagerTest, NullInstanceLogsTheAssertLine)
{
    LogCapture log;
    EXPECT_FALSE(devices().playStop(nullptr, true));
    EXPECT_TRUE(log.contains("DeviceManager ASSERT failed "));
}

TEST(AudioDeviceRecordTest, RateAcceptance)
{
    struct Case {
        std::vector<double> rates;
        bool range;
        uint32_t rate;
        bool accepted;
    };
    // With range true the two rates are inclusive bounds: 44100 and 96000 pass, 44099 and 96001
    // miss by one. With range false they are a list of exact rates, so 47999 is refused although
    // it lies between 44100 and 48000.
    const Case cases[] = {
        {{44100, 96000}, true, 44100, true},  {{44100, 96000}, true, 96000, true},
        {{44100, 96000}, true, 44099, false}, {{44100, 96000}, true, 96001, false},
        {{44100, 48000}, false, 47999, false}, {{44100, 48000}, false, 48000, true},
        {{44100, 48000}, false, 44100, true},
    };
    for (const Case& c : cases) {
        auto record = makeAudioRecord("Card", 2, 2, c.rates, c.range);
        EXPECT_EQ(record->acceptsRate(c.rate), c.accepted) << c.rate;
    }
    EXPECT_EQ(DeviceManager::rateRefusalText(47999),
              "This device does not support the 47999 Hz sampling rate.\n"
              "Please change the sample rate in the Preferences or choose another device.");
}

TEST_F(DeviceManagerTest, ARefusedRateLeavesThePatchStoppedAfterTheMessage)
{
    RecordingMessenger messenger;
    makeHost(32000, 256);
    std::vector<std::unique_ptr<AudioDeviceRecord>> list;
    list.push_back(makeAudioRecord("Card", 2, 2, {44100, 48000}));
    FakeDrivingDevice device;
    // The record has to be given its device before the list is moved into the manager, as the
    // vector is handed over there.
    list[0]->device = &device;
    devices().setAudioDevices(std::move(list));
    ASSERT_TRUE(devices().reserveAudioDevice(instance(), 0));
    devices().acquireAudioDevice(instance(), 0);

    EXPECT_FALSE(devices().playStop(instance(), true));
    // The rate is checked before the device is asked to start, so onPlay is not reached. The timer
    // does not step in for the refused device either.
    EXPECT_EQ(device.plays, 0);
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0], DeviceManager::rateRefusalText(32000));
    EXPECT_FALSE(devices().getTimer(instance())->isRunning());
    EXPECT_FALSE(devices().isPlaying(instance(), true));
}

TEST_F(DeviceManagerTest, ADeviceOfOneRatePlaysThePatchAtThatRate)
{
    // A single fixed rate can be written as a list of one or as a range whose ends are equal. Both
    // make the patch change from 44100 to 48000 instead of being refused.
    const struct {
        std::vector<double> rates;
        bool range;
    } cases[] = {{{48000}, false}, {{48000, 48000}, true}};
    for (const auto& c : cases) {
        RecordingMessenger messenger;
        makeHost(44100, 256);
        std::vector<std::unique_ptr<AudioDeviceRecord>> list;
        list.push_back(makeAudioRecord("Server", 2, 2, c.rates, c.range));
        FakeDrivingDevice device;
        list[0]->device = &device;
        devices().setAudioDevices(std::move(list));
        ASSERT_TRUE(devices().reserveAudioDevice(instance(), 0));
        devices().acquireAudioDevice(instance(), 0);

        EXPECT_TRUE(devices().playStop(instance(), true));
        EXPECT_EQ(device.plays, 1);
        EXPECT_TRUE(messenger.messages.empty());
        EXPECT_EQ(instance()->getDSPInfo()->intSampleRate, 48000u);
        // The fake device lives for one round of the loop, so the patch is stopped and the device
        // released while it still exists.
        EXPECT_TRUE(devices().playStop(instance(), false));
        devices().releaseAudioDevice(instance(), 0);
    }
}

// An UnknownNodlet stands in the patch for a module that could not be made. If its type is that of
// an audio output or duplex device, playing is refused with a message carrying its instance name,
// even when it sits inside a group. An unknown plugin, or no device module at all, lets the patch
// play on the timer.
TEST_F(DeviceManagerTest, APatchWhoseOutputDeviceIsMissingDoesNotPlayAndSaysWhy)
{
    const struct {
        const char* type;  // "": no device module at all
        bool nested;
        bool plays;
    } cases[] = {
        {"AudioDuplex_0", false, false},
        {"AudioOutput_3", true, false},
        {"com.tarvik.SomePlugin", false, true},
        {"", false, true},
    };
    for (const auto& c : cases) {
        RecordingMessenger messenger;
        makeHost();
        if (*c.type) {
            auto* placeholder = new UnknownNodlet(c.type);
            placeholder->setInstanceName("Studio Card");
            if (c.nested) {
                auto& group = host->add(new NodletGroup(&host->root()));
                // Added to the group directly and not through the host, the placeholder has to be
                // initialised by hand.
                placeholder->init(instance(), instance()->getDSPInfo());
                group.addNodlet(placeholder);
            } else {
                host->add(placeholder);
            }
        }
        EXPECT_EQ(devices().playStop(instance(), true), c.plays) << c.type;
        EXPECT_EQ(devices().isPlaying(instance(), true), c.plays) << c.type;
        EXPECT_EQ(devices().getTimer(instance())->isRunning(), c.plays) << c.type;
        if (c.plays) {
            EXPECT_TRUE(messenger.messages.empty()) << c.type;
            EXPECT_TRUE(devices().playStop(instance(), false));
        } else {
            ASSERT_EQ(messenger.messages.size(), 1u) << c.type;
            EXPECT_EQ(messenger.messages[0], DeviceManager::noOutputText("Studio Card"));
        }
        host.reset();
    }
}

TEST_F(DeviceManagerTest, TheDefaultDeviceIsTheFirstFreeOneWithOutputsWithoutTheLibrary)
{
    std::vector<std::unique_ptr<AudioDeviceRecord>> list;
    list.push_back(makeAudioRecord("Mic", 2, 0, {48000}));
    list.push_back(makeAudioRecord("Busy", 2, 2, {48000}));
    list.back()->available = false;
    list.push_back(makeAudioRecord("Hidden", 0, 2, {48000}));
    list.back()->listed = false;
    list.push_back(makeAudioRecord("Phones", 0, 2, {48000}));
    list.push_back(makeAudioRecord("Card", 2, 2, {48000}));
    devices().setAudioDevices(std::move(list));
    // Index 0 has no outputs, 1 is not available and 2 is not listed, so 3 is the first that fits.
    // The duplex card at 4 would do as well but comes later. An empty list gives -1.
    EXPECT_EQ(devices().defaultAudioDevice(), 3);
    devices().setAudioDevices({});
    EXPECT_EQ(devices().defaultAudioDevice(), -1);
}

TEST_F(DeviceManagerTest, PlayTwiceStartsModulesOnceAndOfflineSwapsTimersWhilePlaying)
{
    makeHost();
    auto& counter = host->add(new StartCounter());
    LogCapture log;
    EXPECT_TRUE(devices().playStop(instance(), true));
    EXPECT_FALSE(devices().playStop(instance(), true));
    EXPECT_TRUE(log.contains("no play when playing"));
    EXPECT_EQ(counter.starts, 1);
    EXPECT_NE(dynamic_cast<SysTimer*>(devices().getTimer(instance())), nullptr);

    devices().setOffline(instance(), true);
    EXPECT_TRUE(devices().isPlaying(instance(), true));
    auto* offline = dynamic_cast<OfflineTimer*>(devices().getTimer(instance()));
    // The timer is fetched again after each switch because the manager puts another object in its
    // place. The assertion ends the test here on a null pointer, before the next line uses it.
    ASSERT_NE(offline, nullptr);
    EXPECT_TRUE(offline->isRunning());

    devices().setOffline(instance(), false);
    EXPECT_TRUE(devices().isPlaying(instance(), true));
    auto* realtime = dynamic_cast<SysTimer*>(devices().getTimer(instance()));
    ASSERT_NE(realtime, nullptr);
    EXPECT_TRUE(realtime->isRunning());

    EXPECT_TRUE(devices().playStop(instance(), false));
    EXPECT_FALSE(devices().playStop(instance(), false));
    EXPECT_TRUE(log.contains("no stop when not playing"));
    // One stop after the whole course shows that the two timer swaps did not stop the modules on
    // the way.
    EXPECT_EQ(counter.stops, 1);
}

TEST_F(DeviceManagerTest, PlayLetsAWorkerWhoseModuleThrewRunItsModulesAgain)
{
    makeHost();
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    if (pool->workerCount() == 0)
        pool->createWorkers(1);
    DSPInfo dsp{48000, 256, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};
    TestModule module;
    module.pins(SignalSample, 0, 1);
    int runs = 0;
    module.onProcess = [&runs](TestModule&) {
        // The count goes up before the throw, so the failed first run is counted and later runs
        // succeed.
        if (++runs == 1)
            throw std::runtime_error("bad block");
    };
    module.init(&context, &dsp);
    ASSERT_EQ(pool->assignWorker(&module, 0), 0);
    DSPWorkerThread* worker = pool->getWorker(0);
    uint64_t stamp = uint64_t(1) << 40;
    // Wakes the workers for one block, 256 samples after the last, and waits up to about five
    // seconds for worker 0 to finish a pass. The count is read before the wake-up, or a quick pass
    // could go unnoticed.
    auto pass = [&] {
        const uint64_t passes = worker->passCount();
        pool->wakeWorkers(stamp += 256);
        for (int ms = 0; ms < 5000 && worker->passCount() == passes; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return worker->passCount() > passes;
    };
    ASSERT_TRUE(pass());
    ASSERT_TRUE(pass());
    EXPECT_TRUE(worker->hasCrashed());
    // A crashed worker goes on counting passes but skips its modules: two passes, one run.
    EXPECT_EQ(runs, 1);

    ASSERT_TRUE(devices().playStop(instance(), true));
    EXPECT_TRUE(devices().playStop(instance(), false));
    // Playing cleared the crash mark, so the next pass runs the module again.
    EXPECT_FALSE(worker->hasCrashed());
    ASSERT_TRUE(pass());
    EXPECT_GE(runs, 2);
    // The module lives on this test's stack, so the worker must let go of it before the test
    // returns.
    pool->removeFromWorker(0, &module);
    // The workers end with the test: none is left starting beside the next.
    DSPWorkerThreadPool::destroy();
}

// A device that failed to start (or was taken away) leaves nothing running:
// the stop still succeeds, so the patch can be played again.
TEST_F(DeviceManagerTest, StopWithNothingRunningLeavesTheInstanceStoppable)
{
    makeHost();
    std::vector<std::unique_ptr<AudioDeviceRecord>> list;
    list.push_back(makeAudioRecord("Card", 2, 2, {48000}));
    FakeDrivingDevice device;
    device.playResult = false;
    list[0]->device = &device;
    devices().setAudioDevices(std::move(list));

    EXPECT_TRUE(devices().playStop(instance(), true));  // on the timer
    ASSERT_TRUE(devices().reserveAudioDevice(instance(), 0));
    devices().acquireAudioDevice(instance(), 0);          // the timer stops
    EXPECT_FALSE(devices().getTimer(instance())->isRunning());
    device.onPlay();                                      // and the device fails
    EXPECT_TRUE(devices().playStop(instance(), false));
    EXPECT_FALSE(devices().isPlaying(instance(), true));
    // The device was not driving after its failed start, so the manager does not ask it to stop.
    EXPECT_EQ(device.stops, 0);

    // No device in use and no timer running at all.
    devices().releaseAudioDevice(instance(), 0);
    devices().getTimer(instance())->stop();
    EXPECT_TRUE(devices().playStop(instance(), true));
    // Stopped behind the manager's back, the timer no longer runs, yet the patch still counts as
    // playing and the stop must succeed.
    devices().getTimer(instance())->stop();
    EXPECT_TRUE(devices().playStop(instance(), false));
}

TEST_F(DeviceManagerTest, ReservationRules)
{
    makeHost();
    std::vector<std::unique_ptr<AudioDeviceRecord>> list;
    list.push_back(makeAudioRecord("In", 2, 0, {48000}));
    list.push_back(makeAudioRecord("Out", 0, 2, {48000}));
    list.push_back(makeAudioRecord("Card", 2, 2, {48000}));
    devices().setAudioDevices(std::move(list));
    // An input-only device cannot be reserved, since it has no outputs.
    EXPECT_FALSE(devices().reserveAudioDevice(instance(), 0));
    EXPECT_TRUE(devices().reserveAudioDevice(instance(), 1));
    // The card is free, but the instance already holds index 1, and it can hold one reservation at
    // a time.
    EXPECT_FALSE(devices().reserveAudioDevice(instance(), 2));

    // Releasing another index only makes that record available.
    devices().acquireAudioDevice(instance(), 2);
    devices().releaseAudioDevice(instance(), 2);
    EXPECT_TRUE(devices().getAudioDevice(2)->available);
    // Releasing index 2 left the reservation of index 1 in place, so this is still refused until
    // index 1 is released below.
    EXPECT_FALSE(devices().reserveAudioDevice(instance(), 2));
    devices().releaseAudioDevice(instance(), 1);
    EXPECT_TRUE(devices().reserveAudioDevice(instance(), 2));
}

// A claimed slave device drives offline too: the switch swaps the idle timer
// under it and never reaches for an audio record.
TEST_F(DeviceManagerTest, OfflineSwitchWithASlaveDeviceLeavesTheSlaveDriving)
{
    makeHost();
    FakeDrivingDevice slave;
    SlaveDeviceRecord record;
    record.dev = &slave;
    record.displayName = "Nodlet ReWire";
    record.outs = 96;
    record.available = record.valid = true;
    devices().setSlaveDevices({record});
    ASSERT_TRUE(devices().reserveSlaveDevice(instance(), 0));
    devices().acquireSlaveDevice(instance(), 0);
    EXPECT_TRUE(devices().playStop(instance(), true));
    EXPECT_EQ(slave.plays, 1);

    devices().setOffline(instance(), true);
    EXPECT_TRUE(slave.driving);
    // The timer swapped in must stay idle: the slave already drives the patch, and a running timer
    // would be a second driver.
    EXPECT_FALSE(devices().getTimer(instance())->isRunning());
    devices().setOffline(instance(), false);
    EXPECT_TRUE(slave.driving);
    EXPECT_EQ(slave.stops, 0);
    EXPECT_FALSE(devices().getTimer(instance())->isRunning());
    EXPECT_TRUE(devices().playStop(instance(), false));
    EXPECT_EQ(slave.stops, 1);
}

// An open mixer link takes every new rate and block size of the instance.
TEST_F(DeviceManagerTest, NewDSPSettingsReachTheOpenMixer)
{
    struct Mixer : MixerAudioSettings {
        void setAudioInfo(const MixerAudioInfo& info) override { seen.push_back(info); }
        std::vector<MixerAudioInfo> seen;
    } mixer;
    makeHost(48000, 256);
    devices().setMixer(&mixer);
    instance()->resetStaticDSP(44100, 128, 0, 0, -1, false);
    // The link is cut while the mixer still exists. The change to 64 samples that follows must not
    // reach it, so one entry is expected, the one for 44100 and 128.
    devices().setMixer(nullptr);
    instance()->resetStaticDSP(48000, 64, 0, 0, -1, false);
    ASSERT_EQ(mixer.seen.size(), 1u);
    EXPECT_EQ(mixer.seen[0].size, 12);
    EXPECT_EQ(mixer.seen[0].sampleRate, 44100);
    EXPECT_EQ(mixer.seen[0].blockSize, 128);
}

} // namespace
} // namespace tarvik::test
