/*
 * Calls an AudioDevice's audioCallback in place of the audio library and checks the samples,
 * meters, log lines and settings that come of it. The fixture builds a new device manager and a 48
 * kHz patch of 64-frame blocks around each test, and addDevice ties a device record to a module in
 * that patch. Tests of single blocks call the callback on the test's own thread; those that edit
 * the patch beside the blocks run it on a CallbackThread and stop that before they read what it
 * recorded. Rate notifications are reported by the test and take effect in the idle pass it then
 * calls. Converter settings are process-wide, so they are reset before and after each test.
 */
#include "devices/DeviceTestSupport.h"
#include "devices/audio/AudioDevice.h"
#include "devices/audio/AudioDeviceFactory.h"
#include "devices/audio/AudioDeviceSettings.h"
#include "devices/manager/DeviceManager.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/GraphChangeHold.h"
#include "engine/NodletInstance.h"
#include "model/registry/Factory.h"
#include "model/registry/InstantiationException.h"
#include "support/LogCapture.h"
#include "platform/audio/PAudioRates.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"
#include "util/threads/MutexOLD.h"
#include "platform/preferences/Settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>
#include <stdexcept>

namespace tarvik::test {
namespace {

// Makes a block fail from within, once armed, so that the exception has to pass through the
// device's callback.
class ThrowingListener : public ClockListener {
public:
    void clockTick(uint64_t, int) override
    {
        if (armed)
            throw std::runtime_error("boom");
    }
    // A plain bool will do because the test that sets it also calls the callback on the same
    // thread.
    bool armed = false;
};

// The audio library's thread: runs the device's callback every 200 us and
// hands each block's output to `heard` (after `before`, if given), until
// stopped.
class CallbackThread {
public:
    using Heard = std::function<void(const std::vector<float>&)>;
    // The thread starts before the constructor returns, so the device and whatever the two
    // functions refer to must already exist and must outlive stop(). Both buffers hold one float
    // per frame, which fits only a device with one input and one output.
    CallbackThread(AudioDevice& device, size_t frames, Heard heard, std::function<void()> before = {})
        : thread_([this, &device, frames, heard = std::move(heard), before = std::move(before)] {
              const std::vector<float> input(frames, 0.5f);
              std::vector<float> out(frames);
              while (!stop_.load()) {
                  if (before)
                      before();
                  device.audioCallback(input.data(), out.data(), frames);
                  heard(out);
                  // Counted after heard returned, so when blocksPass sees the count, the records
                  // of those blocks have been made.
                  blocks_.fetch_add(1);
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          })
    {
    }
    ~CallbackThread() { stop(); }
    // May be called twice: the destructor calls it again after a test's own call, and joinable()
    // then skips the join. Once it returns, the test may read what the driver's functions wrote
    // without a lock.
    void stop()
    {
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
    }
    // Waits (10 s at most) until n more blocks ran.
    void blocksPass(size_t n)
    {
        // A block already under way counts as the first of the n, so only n - 1 are sure to have
        // begun after the call. Running out of time is not reported; the caller's own checks have
        // to notice it.
        const size_t until = blocks_.load() + n;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (blocks_.load() < until && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

private:
    std::atomic<size_t> blocks_{0};
    std::atomic<bool> stop_{false};
    // Declared last, so that the counter and the stop flag are initialised before the thread that
    // uses them starts.
    std::thread thread_;
};

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceManager::destroy();
        AudioDeviceSettings::shared().resetToDefaults();
        host = std::make_unique<PatchHost>(48000, 64);
    }
    void TearDown() override
    {
        // The patch goes first, while the manager in which its device was reserved still exists.
        host.reset();
        DeviceManager::destroy();
        AudioDeviceSettings::shared().resetToDefaults();
        // The rate tests register a bare pointer to a device that has gone with the patch; a later
        // notification must not reach it.
        PAudioSetSampleRateCallback(nullptr, nullptr);
    }
    DeviceManager& devices() { return *DeviceManager::instance(); }
    NodletInstance* instance() { return &host->instance(); }

    // A device record at index 0 and its module in the patch, acquired.
    AudioDevice& addDevice(int32_t ins, int32_t outs, int32_t inputDevice = 0, int32_t outputDevice = 0)
    {
        std::vector<std::unique_ptr<AudioDeviceRecord>> list;
        list.push_back(makeAudioRecord("Card", ins, outs, {48000}));
        list[0]->inputDevice = inputDevice;
        list[0]->outputDevice = outputDevice;
        devices().setAudioDevices(std::move(list));
        EXPECT_TRUE(devices().reserveAudioDevice(instance(), 0));
        auto& device = host->add(new AudioDevice("AudioDuplex_0", 0, ins, outs, devices().getAudioDevice(0)->kind));
        // The module is made by hand here, so the record has to be pointed at it by hand; a device
        // made by the factory is found in its record already.
        devices().getAudioDevice(0)->device = &device;
        device.acquire();
        return device;
    }

    // A Scale module from the device's first output into its first input.
    void loopThroughScale(AudioDevice& device)
    {
        // With a gain of 1.0, what the interface plays on its first channel can be compared
        // directly with what went in.
        auto& gain = host->add(new ScaleModule(1.0));
        host->link(device, 0, gain, 0);
        host->link(gain, 0, device, 0);
    }

    std::unique_ptr<PatchHost> host;
};

TEST_F(AudioDeviceTest, ModuleShapeFollowsTheRecord)
{
    AudioDevice& device = addDevice(2, 2);
    EXPECT_EQ(device.getNumInputs(SignalSample), 2u);
    EXPECT_EQ(device.getNumOutputs(SignalSample), 2u);
    EXPECT_EQ(device.getProperty("DeviceName"), "Card(duplex)");
    EXPECT_EQ(device.getGUIType(), Nodlet::GUINone);
    EXPECT_EQ(device.getFlags(), Nodlet::FlagOffline);
    EXPECT_EQ(device.label(), "AudioDuplex_0(Card(duplex))");
}

TEST_F(AudioDeviceTest, CallbackRunsTheBlockAndZeroesTheOutputWheneverItCannot)
{
    // One device goes through a good run and then four blocks that cannot play: graph lock taken,
    // wrong block size, an exception inside the block, and the block after that exception.
    AudioDevice& device = addDevice(2, 2);
    loopThroughScale(device);

    constexpr unsigned long kFrames = 64;
    // Samples are interleaved: channel c of frame i is at 2 * i + c, so 64 frames take 128 floats.
    std::vector<float> input(kFrames * 2), output(kFrames * 2);
    for (unsigned long i = 0; i < kFrames; ++i) {
        input[2 * i] = 0.5f * float(std::sin(0.1 * double(i)));
        input[2 * i + 1] = 0.25f;
    }
    for (int block = 0; block < 200; ++block)
        device.audioCallback(input.data(), output.data(), kFrames);
    for (unsigned long i = 0; i < kFrames; ++i) {
        EXPECT_NEAR(output[2 * i], input[2 * i], 1e-6) << i;
        EXPECT_EQ(output[2 * i + 1], 0.0f) << i;  // no cable on input 1
    }
    // The count is in frames, not blocks: 200 blocks of 64 make 12800.
    EXPECT_EQ(devices().getProcessCount(instance()), 200u * kFrames);

    // ASSERT_EQ leaves only this lambda, so the test goes on to its next phase after a failure.
    auto expectZeroed = [&](unsigned long frames) {
        for (unsigned long i = 0; i < frames * 2; ++i)
            ASSERT_EQ(output[i], 0.0f) << i;
    };
    LogCapture log;
    // Filled with 9 before each failing block, so that zeros prove the callback wrote them and are
    // not left from earlier.
    std::fill(output.begin(), output.end(), 9.0f);
    // The callback runs on the very thread that holds the lock, and the block still has to count
    // as busy instead of waiting or getting in.
    ASSERT_TRUE(instance()->getGraphLock()->lock());
    device.audioCallback(input.data(), output.data(), kFrames);
    instance()->getGraphLock()->unlock();
    expectZeroed(kFrames);
    EXPECT_EQ(device.busyBlocks(), 1u);

    std::fill(output.begin(), output.end(), 9.0f);
    // 32 frames do not match the patch's 64-frame block. Only those 32 are checked, since the
    // callback was told of no more.
    device.audioCallback(input.data(), output.data(), kFrames / 2);
    expectZeroed(kFrames / 2);

    ThrowingListener thrower;
    instance()->addPostClockListener(&thrower);
    thrower.armed = true;
    std::fill(output.begin(), output.end(), 9.0f);
    device.audioCallback(input.data(), output.data(), kFrames);
    expectZeroed(kFrames);
    EXPECT_TRUE(device.hasCrashed());
    // The listener no longer throws, yet the next block has to be silent too: the crash flag stays
    // up after the block that raised it.
    thrower.armed = false;
    std::fill(output.begin(), output.end(), 9.0f);
    device.audioCallback(input.data(), output.data(), kFrames);
    expectZeroed(kFrames);
    // The listener lives on the stack, so it is taken off the instance before it goes out of
    // scope.
    instance()->removePostClockListener(&thrower);

    instance()->OnIdle(0);
    EXPECT_TRUE(log.contains("AudioDevice GraphTryLock() FAILED!! BIG graph operation taking place"));
    EXPECT_TRUE(log.contains("AudioDevice std::exception in audio thread:boom"));
    EXPECT_TRUE(log.contains("Got Audio Thread crash flag"));
}

// The patch-wide silence of a hold that removes a DSP or polyphony adapter,
// or of a patch closing, fades: the block before it ramps the interface's
// output down to silence, the held blocks are silent and the first block
// after ramps it up again, where held blocks alone would cut the sound off
// and on again.
// Each case: how late (ms) the driver's block after the fade's asking comes.
TEST_F(AudioDeviceTest, HeldBlocksFadeOutAndBackInInsteadOfCutting)
{
    // One channel each way, as CallbackThread's buffers need.
    AudioDevice& device = addDevice(1, 1);
    loopThroughScale(device);
    constexpr unsigned long kFrames = 64;
    const std::vector<float> input(kFrames, 0.5f);
    std::vector<float> output(kFrames);
    for (int block = 0; block < 20; ++block)
        device.audioCallback(input.data(), output.data(), kFrames);
    ASSERT_EQ(output.back(), 0.5f);

    // A driver descheduled on a loaded machine: far past the two periods a
    // fade waits for a driver that runs no blocks at all.
    for (const int lateMs : {0, 30}) {
        SCOPED_TRACE(lateMs);
        // The test sets lateNext and the driver's exchange clears it, so exactly one block is
        // late; late tells the test that the driver has reached that block.
        std::atomic<bool> lateNext{false}, late{false};
        // Every block's output kept.
        std::vector<std::vector<float>> heard;
        // The outer vector never grows while the driver appends to it; blocks past its capacity
        // are dropped. At 200 us or more per block, 20000 blocks last at least 4 s.
        heard.reserve(20000);
        CallbackThread driver(
            device, kFrames,
            [&](const std::vector<float>& out) {
                if (heard.size() < heard.capacity())
                    heard.push_back(out);
            },
            [&] {
                if (!lateNext.exchange(false))
                    return;
                late.store(true);
                std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
            });
        driver.blocksPass(3);
        {
            GraphChangeHold hold(instance());
            lateNext.store(true);
            // Waits until the driver is inside its late block, so the fade is asked for before
            // that block's callback has run. A period is 64 / 48000 s, about 1.33 ms, so 30 ms is
            // far beyond the two periods, about 2.7 ms.
            while (!late.load())
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            instance()->fadeOutBlocks();
            EXPECT_TRUE(instance()->blocksHeld());
            // Blocks run while the hold is still in place, which gives the recording its silent
            // middle; the four after the scope give it the way back to 0.5.
            driver.blocksPass(4);
        }
        driver.blocksPass(4);
        driver.stop();
        expectFadeOutAndIn(heard, 0.5f);
    }
}

// A module whose cable changes take their time: each step that links or
// unlinks it calls inStep while it holds the graph lock.
class SlowFeeder : public TestModule {
public:
    SlowFeeder() { pins(SignalSample, 0, 1); }
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override
    {
        // The base class handles the change first, so inStep waits with it done but the lock still
        // held.
        TestModule::connectionStateChanged(direction, channel, disconnected);
        if (inStep)
            inStep();
    }
    std::function<void()> inStep;
};

// A cable into the device made, and its producer removed in a hold, while
// the callback runs on its thread: each step runs beside the blocks, which
// play the rest of the patch (a chain into an end of its own runs every
// block) and leave the device silent for the step; no block is busy.
TEST_F(AudioDeviceTest, CablesIntoTheDeviceChangeBesideTheBlocks)
{
    LogCapture quiet;
    AudioDevice& device = addDevice(1, 1);
    std::atomic<int> chainRuns{0};
    auto& source = host->add(&(new TestModule())->pins(SignalSample, 0, 1));
    auto& chain = host->add(&(new TestModule())->pins(SignalSample, 1, 1));
    // Counts the runs of a chain that has no cable to the device, to show that the rest of the
    // patch keeps playing.
    chain.onProcess = [&](TestModule&) { chainRuns.fetch_add(1); };
    auto& end = host->add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
    ASSERT_TRUE(host->link(source, 0, chain, 0));
    ASSERT_TRUE(host->link(chain, 0, end, 0));
    auto& feeder = host->add(new SlowFeeder());
    feeder.outputLevel = Sample(0.25);

    // What one callback left behind: the ends of its output, whether the chain ran during it, and
    // whether it lay wholly inside a step.
    struct Heard {
        float first, last;
        bool chainRan, inStep;
    };
    std::vector<Heard> heard;
    heard.reserve(100000);
    std::atomic<bool> inStep{false};
    // stepping and runs are used only by the driver's two functions, both on its thread, so they
    // need no atomics; inStep is set from the test's thread and does.
    bool stepping = false;
    int runs = 0;
    CallbackThread driver(
        device, 64,
        [&](const std::vector<float>& out) {
            // The flag must have been up both before and after the callback. A block across the
            // edge of a step may be silent or not, and is left out of the silence check.
            if (heard.size() < heard.capacity())
                heard.push_back({out.front(), out.back(), chainRuns.load() > runs, stepping && inStep.load()});
        },
        [&] {
            stepping = inStep.load();
            runs = chainRuns.load();
        });
    int steps = 0;
    feeder.inStep = [&] {
        ++steps;
        inStep.store(true);
        // Holds the edit open until three blocks have ended. Busy blocks would count here too, so
        // it is the checks of chainRan and busyBlocks that show the blocks really played.
        driver.blocksPass(3);
        inStep.store(false);
    };
    driver.blocksPass(3);
    ASSERT_TRUE(host->link(feeder, 0, device, 0));
    driver.blocksPass(3);
    {
        GraphChangeHold hold(instance());
        instance()->freeRemoved(host->root().removeNodlet(feeder.getUID(), true, false));
    }
    driver.blocksPass(3);
    driver.stop();

    // One step for the link, one for the cable that goes with the removed feeder.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(device.busyBlocks(), 0u);
    size_t inSteps = 0, linkedBlocks = 0;
    for (size_t at = 0; at < heard.size(); ++at) {
        EXPECT_TRUE(heard[at].chainRan) << "block " << at;
        if (heard[at].inStep) {
            ++inSteps;
            EXPECT_EQ(heard[at].first, 0.0f) << "block " << at;
            EXPECT_EQ(heard[at].last, 0.0f) << "block " << at;
        } else if (heard[at].first == 0.25f && heard[at].last == 0.25f) {
            ++linkedBlocks;
        }
    }
    // Each step waits for three blocks, of which the first may have begun before the flag went up.
    // That leaves two sure ones per step, four for both.
    EXPECT_GE(inSteps, 4u);
    // Three blocks pass between link and removal, and again the first may have begun too early to
    // count.
    EXPECT_GE(linkedBlocks, 2u);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().first, 0.0f);  // the feeder removed
}

TEST_F(AudioDeviceTest, MonitoredInterfaceInputMetersDecayClipAndHold)
{
    AudioDevice& device = addDevice(1, 1);
    device.setMonitoring(true);
    constexpr unsigned long kFrames = 64;
    std::vector<float> block(kFrames, 0.0f), silence(kFrames, 0.0f), output(kFrames);
    auto run = [&](const std::vector<float>& input) {
        device.audioCallback(input.data(), output.data(), kFrames);
        return device.getSampleOutputMeter(0);
    };
    // A single negative peak: level reports its size, while extreme keeps its sign.
    block[10] = -0.8f;
    PinMeter meter = run(block);
    EXPECT_FLOAT_EQ(meter.level, 0.8f);
    EXPECT_FLOAT_EQ(meter.extreme, -0.8f);
    EXPECT_FALSE(meter.clipped);
    meter = run(silence);
    // The level halves every tenth of a second. One block lasts 64 / 48000 s, so it falls by
    // 0.5^0.0133, about 0.991, from 0.8 to about 0.793, while maxLevel stays.
    EXPECT_FLOAT_EQ(meter.level, float(0.8 * std::pow(0.5, 10.0 * 64 / 48000.0)));
    EXPECT_FLOAT_EQ(meter.maxLevel, 0.8f);
    // The hold drops once it is a second old: 750 blocks of 64 at 48 kHz.
    for (int i = 2; i < 749; ++i)
        meter = run(silence);
    // The peak block, the first silent one and the loop's 747 make 749 blocks, or 47936 frames, 64
    // short of a second.
    EXPECT_FLOAT_EQ(meter.holdLevel, 0.8f);
    // The 750th block makes it a second (one more for the rounding of the sum).
    run(silence);
    meter = run(silence);
    EXPECT_FLOAT_EQ(meter.holdLevel, 0.0f);

    // Clipping starts a little above full scale: 1.00009 still passes and 1.0002 does not.
    block[10] = 1.00009f;
    EXPECT_FALSE(run(block).clipped);
    block[10] = 1.0002f;
    EXPECT_TRUE(run(block).clipped);
}

TEST_F(AudioDeviceTest, ConverterSettingsAreBroughtIntoRangeWhenAStreamStarts)
{
    // complexity and quality are the configured numbers; code and used are what the converter has
    // to report once the start has applied them.
    struct Case {
        int32_t complexity;
        int32_t quality;
        uint32_t code;
        int32_t used;
    };
    // A complexity of 5 falls back to normal, 0 and 2 select linear and mastering; quality is
    // clamped to 0..127, so 200 gives 127 and -3 gives 0.
    const Case cases[] = {{5, 200, kPAudioComplexityNormal, 127},
                          {0, -3, kPAudioComplexityLinear, 0},
                          {2, 64, kPAudioComplexityMastering, 64}};
    for (const Case& c : cases) {
        AudioDeviceSettings::shared().resetToDefaults();
        writeConfigIntValue("DSP.audioConverterComplexity", c.complexity);
        writeConfigIntValue("DSP.audioConverterQuality", c.quality);
        LogCapture log;
        AudioDeviceSettings::shared().readSettings();
        // Reading keeps the number as configured, even 5; only the start of the stream brings it
        // into range.
        EXPECT_EQ(AudioDeviceSettings::shared().converterComplexity(), c.complexity);
        EXPECT_EQ(log.contains("non-default AudioConverter Complexity from config: "), c.complexity != 1);
        // An input-only device cannot play, but its start applies the policy.
        DeviceManager::destroy();
        // A new patch and manager for each case, so that the device of the case before is not in
        // the way.
        host = std::make_unique<PatchHost>(48000, 64);
        std::vector<std::unique_ptr<AudioDeviceRecord>> list;
        list.push_back(makeAudioRecord("In", 2, 0, {48000}));
        devices().setAudioDevices(std::move(list));
        auto& device = host->add(new AudioDevice("AudioInput_0", 0, 2, 0, AudioDeviceRecord::InputOnly));
        EXPECT_FALSE(device.onPlay());
        EXPECT_TRUE(log.contains("NOT IMPLEMENTED"));
        EXPECT_EQ(PAudioConverterComplexity(), c.code);
        EXPECT_EQ(PAudioConverterQuality(), c.used);
    }
    // The configuration is stored outside the fixture's objects, so the defaults are written back
    // for whatever reads it next.
    writeConfigIntValue("DSP.audioConverterComplexity", 1);
    writeConfigIntValue("DSP.audioConverterQuality", 64);
}

TEST_F(AudioDeviceTest, StopWhenNotPlayingIsALogicError)
{
    // The device is acquired but was never started, so stopping it has to fail and say so in the
    // log.
    AudioDevice& device = addDevice(2, 2);
    LogCapture log;
    EXPECT_FALSE(device.onStop());
    EXPECT_TRUE(log.contains("::onStop() Logic error"));
}

TEST_F(AudioDeviceTest, OSCSettingsOutsideTheirRangeChangeNothing)
{
    // A value out of range is dropped, not clamped as at a stream's start: quality 128 leaves 64
    // in place instead of becoming 127.
    AudioDeviceSettings& settings = AudioDeviceSettings::shared();
    AudioDevice::oscSettingChanged("audioConverterComplexity", 3);
    AudioDevice::oscSettingChanged("audioConverterQuality", 128);
    AudioDevice::oscSettingChanged("alwaysUseDeviceSampleRate", 2);
    EXPECT_EQ(settings.converterComplexity(), 1);
    EXPECT_EQ(settings.converterQuality(), 64);
    EXPECT_FALSE(settings.alwaysUseDeviceSampleRate());
    int32_t stored = -1;
    readConfigIntValue("DSP.audioConverterQuality", stored);
    EXPECT_NE(stored, 128);

    AudioDevice::oscSettingChanged("audioConverterQuality", 100);
    AudioDevice::oscSettingChanged("alwaysUseDeviceSampleRate", 1);
    EXPECT_EQ(settings.converterQuality(), 100);
    EXPECT_TRUE(settings.alwaysUseDeviceSampleRate());
    // The library's flag is the inverse of the setting: following the device's rate means not
    // keeping the stream's.
    EXPECT_EQ(PAudioKeepStreamSampleRate(), 0);
    readConfigIntValue("DSP.audioConverterQuality", stored);
    EXPECT_EQ(stored, 100);
    AudioDevice::oscSettingChanged("alwaysUseDeviceSampleRate", 0);
    EXPECT_EQ(PAudioKeepStreamSampleRate(), 1);
}

// A rate change is never acted on from the notification's thread: it
// becomes instance event 4, which the GUI thread's event pass applies.
TEST_F(AudioDeviceTest, RateNotificationBecomesADSPChangeEventWhenTheDeviceRateIsFollowed)
{
    AudioDevice& device = addDevice(2, 2);
    PAudioSetSampleRateCallback(&AudioDevice::onDeviceSampleRateChanged, &device);

    // The first argument is the rate that the patch takes on when it follows the device.
    PAudioReportDeviceRate(44100.0, 48000.0);  // policy off: announced only
    instance()->OnIdle(0);
    EXPECT_EQ(instance()->getDSPInfo()->intSampleRate, 48000u);

    AudioDevice::oscSettingChanged("alwaysUseDeviceSampleRate", 1);
    PAudioReportDeviceRate(44100.0, 48000.0);
    EXPECT_EQ(instance()->getDSPInfo()->intSampleRate, 48000u);  // not yet
    instance()->OnIdle(0);
    EXPECT_EQ(instance()->getDSPInfo()->intSampleRate, 44100u);
    // Only the rate changes; the block size survives the switch.
    EXPECT_EQ(instance()->getDSPInfo()->bufferSize, 64u);
}

TEST_F(AudioDeviceTest, SeparateDevicesSwitchOnTheSecondNotification)
{
    // Input device 3 and output device 4 differ, so one report may mean that only one of them has
    // switched. The patch stays at 48000 until the second report.
    AudioDevice& device = addDevice(2, 2, 3, 4);
    AudioDevice::oscSettingChanged("alwaysUseDeviceSampleRate", 1);
    PAudioSetSampleRateCallback(&AudioDevice::onDeviceSampleRateChanged, &device);
    PAudioReportDeviceRate(44100.0, 48000.0);
    instance()->OnIdle(0);
    EXPECT_EQ(instance()->getDSPInfo()->intSampleRate, 48000u);
    PAudioReportDeviceRate(44100.0, 48000.0);
    instance()->OnIdle(0);
    EXPECT_EQ(instance()->getDSPInfo()->intSampleRate, 44100u);
}

TEST_F(AudioDeviceTest, FactoryAllowsOneDevicePerPatch)
{
    std::vector<std::unique_ptr<AudioDeviceRecord>> list;
    list.push_back(makeAudioRecord("One", 2, 2, {48000}));
    list.push_back(makeAudioRecord("Two", 0, 2, {48000}));
    // The second record is turned into an output-only one by hand, with a display name to match,
    // since createNamed is given that name below.
    list[1]->kind = AudioDeviceRecord::OutputOnly;
    list[1]->displayName = "Two(out)";
    devices().setAudioDevices(std::move(list));
    FactoryDeviceSource source = AudioDeviceFactory::source();
    std::unique_ptr<NodletFactory> factory(source.make(Factory::audioDeviceTable(source.devices())));
    std::vector<FactoryEntry> entries;
    factory->list(entries);
    // Both devices are listed; the limit applies when a device is created.
    ASSERT_EQ(entries.size(), 2u);

    // Kept alive to the end of the test, because the limit concerns devices that exist at the same
    // time.
    std::unique_ptr<Nodlet> first(factory->create(instance(), "AudioDuplex_0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(devices().getAudioDevice(0)->device, dynamic_cast<AudioDevice*>(first.get()));
    try {
        std::unique_ptr<Nodlet> second(factory->createNamed(instance(), "Two(out)", "AudioOutput_0"));
        FAIL() << "a second device was made";
    } catch (const InstantiationException& e) {
        EXPECT_STREQ(e.what(), "Only one audio device on the patchbay at the same time");
    }
    // An unknown name gives null and not the exception, even while the first device occupies the
    // patch.
    EXPECT_EQ(factory->create(instance(), "AudioOutput_9"), nullptr);
}

} // namespace
} // namespace tarvik::test
