/*
 * Drives audio blocks over small patches in three ways: single blocks through BlockFrame on a
 * chosen thread, ticks of the system timer, and free runs of the system and offline timers.
 * Control goes from the caller into the block and on to a clock listener or a driver's output
 * step, and the tests then read back process counts, flags, log text or recorded samples. The
 * device manager is a singleton holding the per-instance counts, so it is destroyed around each
 * test and fetched again after a new host is built.
 */
#include "devices/block/BlockFrame.h"
#include "devices/manager/DeviceManager.h"
#include "devices/timers/OfflineTimer.h"
#include "devices/timers/SysTimer.h"
#include "engine/walk/BlockRunner.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "engine/idle/GuiTimerPump.h"
#include "engine/NodletInstance.h"
#include "support/LogCapture.h"
#include "platform/hosttime/PHostTime.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"
#include "util/threads/HandoverMutex.h"
#include "platform/preferences/Settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <thread>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace tarvik::test {
namespace {

// Reads the SSE control and status register, so that a test can tell whether a block left the
// caller's floating-point state as it found it. Without SSE2 it returns 0 and those comparisons
// hold trivially.
uint32_t controlWord()
{
#if defined(__SSE2__)
    return _mm_getcsr();
#else
    return 0;
#endif
}

// A post-clock listener that busy-waits, or throws, as told.
class BusyListener : public ClockListener {
public:
    void clockTick(uint64_t stamp, int) override
    {
        // Counted before the throw, so a failing tick still shows in ticks and lastStamp.
        ++ticks;
        lastStamp = stamp;
        if (throwNext) {
            // Cleared first, so one request fails one block and the next runs normally.
            throwNext = false;
            throw std::runtime_error("listener failed");
        }
        // Spins instead of sleeping, so the block's thread is occupied for at least busyNanos;
        // with 0 the loop ends at once.
        const uint64_t until = PHostTimeNanos() + busyNanos;
        while (PHostTimeNanos() < until) {
        }
    }
    uint64_t busyNanos = 0;
    bool throwNext = false;
    int ticks = 0;
    uint64_t lastStamp = 0;
};

class TimersTest : public ::testing::Test {
protected:
    void SetUp() override { DeviceManager::destroy(); }
    void TearDown() override
    {
        // The patch goes before the device manager that counted its blocks.
        host.reset();
        DeviceManager::destroy();
    }
    std::unique_ptr<PatchHost> host;
};

TEST_F(TimersTest, SubMillisecondBlocksAndRefusedStarts)
{
    // A block of 32 samples lasts 32 / 48000 s, about 0.67 ms, which is under the timer's 1 ms.
    // The reported rate still follows the block size: 48000 / 32 = 1500 per second, not 1000.
    host = std::make_unique<PatchHost>(48000, 32);
    SysTimer timer;
    EXPECT_FALSE(timer.stop());  // nothing running: safe, false
    LogCapture log;
    ASSERT_TRUE(timer.startTimer(&host->instance()));
    EXPECT_TRUE(log.contains("sub 1ms, defaulting to 1ms"));
    EXPECT_FLOAT_EQ(SysTimer::blocksPerSecond(), 1500.0f);
    // A start while running is refused and leaves the first run alone, so exactly one stop()
    // succeeds afterwards.
    EXPECT_FALSE(timer.startTimer(&host->instance()));
    EXPECT_TRUE(timer.stop());
    EXPECT_FALSE(timer.stop());
    EXPECT_FALSE(timer.isRunning());
}

TEST_F(TimersTest, BlockFrameEndsEveryBlockItBeganAndBeginsNoneWhileTheLockIsBusy)
{
    host = std::make_unique<PatchHost>(48000, 64);
    NodletInstance& instance = host->instance();
    DeviceManager& devices = *DeviceManager::instance();
    BusyListener listener;
    instance.addPostClockListener(&listener);
    const uint32_t before = controlWord();

    // The test holds the lock itself, so the block must give up as Busy without a trace: no
    // listener tick, no samples counted, the control word unchanged.
    ASSERT_TRUE(instance.getGraphLock()->lock());
    EXPECT_EQ(BlockFrame::run(instance, nullptr), BlockFrame::Busy);
    instance.getGraphLock()->unlock();
    EXPECT_EQ(listener.ticks, 0);
    EXPECT_EQ(devices.getProcessCount(&instance), 0u);
    EXPECT_EQ(controlWord(), before);

    // The exception comes out of run(), yet the block has to be ended: control word restored,
    // running count back to 0, lock free. Its 64 samples stay counted.
    listener.throwNext = true;
    EXPECT_THROW(BlockFrame::run(instance, nullptr), std::runtime_error);
    EXPECT_EQ(controlWord(), before);
    EXPECT_EQ(instance.getBlockRunning(), 0);
    EXPECT_EQ(devices.getProcessCount(&instance), 64u);
    ASSERT_TRUE(instance.getGraphLock()->tryLock());  // released
    instance.getGraphLock()->unlock();

    EXPECT_EQ(BlockFrame::run(instance, nullptr), BlockFrame::Ran);
    // The failed block used up stamps 0 to 63, so this one starts at 64 and leaves the count at
    // 128.
    EXPECT_EQ(listener.lastStamp, 64u);
    EXPECT_EQ(devices.getProcessCount(&instance), 128u);
    EXPECT_EQ(controlWord(), before);
    // The listener is a local while the host lives on until TearDown, so it must be taken off
    // here.
    instance.removePostClockListener(&listener);
}

// While a block tries the graph lock it asks for it: the GUI thread's next
// step lets it in (HandoverMutex).
TEST_F(TimersTest, ABlockAsksForTheGraphLockWhileItTriesIt)
{
    host = std::make_unique<PatchHost>(48000, 64);
    NodletInstance& instance = host->instance();
    HandoverMutex& lock = *instance.getGraphLock();
    // Taken before the driver thread exists, so that no block can slip in and raise ran.
    ASSERT_TRUE(lock.lock());
    // The driver tries block after block (each try lasts 150 us) until this
    // thread has seen it ask: however the two are scheduled, it asks nearly
    // all the time, so this thread sees it whenever it runs.
    std::atomic<bool> stop{false};
    std::atomic<int> ran{0};
    std::thread driver([&] {
        while (!stop.load())
            if (BlockFrame::run(instance, nullptr) != BlockFrame::Busy)
                ran.fetch_add(1);
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool asked = false;
    while (!(asked = lock.asked()) && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    // The driver is joined before the unlock; the other way round, one of its last tries could get
    // the lock and run a block. With the thread gone, no request may be left standing either.
    stop.store(true);
    driver.join();
    lock.unlock();
    EXPECT_TRUE(asked);
    EXPECT_EQ(ran.load(), 0);  // every try met the held lock
    EXPECT_FALSE(lock.asked());
    EXPECT_EQ(BlockFrame::run(instance, nullptr), BlockFrame::Ran);
}

TEST_F(TimersTest, SystemTimerReportsOverloadAtTheThresholdAndCrashesOnce)
{
    writeConfigIntValue("DSP.cpuOverloadWarning", 80);
    host = std::make_unique<PatchHost>(48000, 256);
    NodletInstance& instance = host->instance();
    DeviceManager& devices = *DeviceManager::instance();
    BusyListener listener;
    instance.addPostClockListener(&listener);
    SysTimer timer;
    ASSERT_TRUE(timer.startTimer(&instance));
    // From here the test calls tick() itself, so blocks run one at a time on its own thread with a
    // known load.
    ASSERT_TRUE(timer.stop());  // blocksPerSecond and the instance are set

    timer.tick();
    EXPECT_FALSE(devices.takeOverloadFlag(&instance));
    const double period = 256.0 / 48000.0;
    // The period is 256 / 48000 s, about 5.33 ms. Spinning for 81% of it, about 4.32 ms, lands
    // just above the 80% threshold of about 4.27 ms, and a spin can only last longer, never
    // shorter.
    listener.busyNanos = uint64_t(period * 0.81 * 1e9);
    timer.tick();
    EXPECT_TRUE(devices.takeOverloadFlag(&instance));
    std::vector<float> loads;
    devices.takeWorkerLoads(&instance, loads, 1);
    EXPECT_GE(loads[0], 0.8f);

    listener.busyNanos = 0;
    // Unlike BlockFrame::run, tick() must not let the exception out; it shows as the crashed state
    // instead.
    listener.throwNext = true;
    LogCapture log;
    timer.tick();
    EXPECT_TRUE(SysTimer::timerCrashed());
    // Read after the crashed tick, which was itself counted, so an equal value later means the
    // listener was not reached again.
    const int ticks = listener.ticks;
    timer.tick();
    EXPECT_EQ(listener.ticks, ticks);  // a crashed timer runs nothing
    instance.OnIdle(0);
    EXPECT_TRUE(log.contains("std::exception in timer traversal: listener failed"));
    instance.removePostClockListener(&listener);
    // The setting is not part of what the fixture resets, so the test writes 100 itself.
    writeConfigIntValue("DSP.cpuOverloadWarning", 100);
}

TEST_F(TimersTest, OfflineTimerRunsBlocksBackToBackUntilStopped)
{
    host = std::make_unique<PatchHost>(48000, 64);
    NodletInstance& instance = host->instance();
    auto* timer = new OfflineTimer();
    timer->start();
    timer->startTimer(&instance);
    const uint64_t start = PHostTimeNanos();
    // The 5 s only bound a stuck run: 100 blocks of 64 samples are about 133 ms of audio.
    while (timer->blocksRun() < 100 && PHostTimeNanos() - start < 5000000000ull)
        std::this_thread::yield();
    EXPECT_GE(timer->blocksRun(), 100u);
    EXPECT_TRUE(timer->stop());
    // Both counters are read once stop() has returned. The 20 ms pause is worth 15 blocks even at
    // real-time speed, so a thread still running would move them.
    const uint64_t stopped = timer->blocksRun();
    const uint64_t stamp = DeviceManager::instance()->getProcessCount(&instance);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(timer->blocksRun(), stopped);
    EXPECT_EQ(DeviceManager::instance()->getProcessCount(&instance), stamp);
    timer->destroy();
}

// The same patch, driven block by block by the system timer and rendered by
// the offline timer, gives the same samples.
// A driver's block: the schedule runs what the driven end reads before the
// driver's output step, once per block; a module nothing pulls stays idle.
TEST_F(TimersTest, BlockFrameRunsWhatTheDriverReadsThroughTheScheduleFirst)
{
    host = std::make_unique<PatchHost>(48000, 64);
    auto module = [&](uint32_t inputs, uint32_t outputs) -> TestModule& {
        auto* m = new TestModule();
        m->pins(SignalSample, inputs, outputs);
        return host->add(m);
    };
    auto& source = module(0, 1);
    auto& end = module(1, 0).drivenEnd();
    // Linked to nothing, so no pull can reach it and its count must stay 0.
    auto& stray = module(0, 1);
    ASSERT_TRUE(host->link(source, 0, end, 0));
    struct Driver : BlockIO {
        void blockOutput(uint64_t stamp) override
        {
            // Noted before the end is pulled: a source run only by that pull would give 0, 1, 2
            // instead of 1, 2, 3.
            sourceRunsBefore.push_back(source->blocks);
            end->evaluateForStamp(stamp);
        }
        TestModule* source = nullptr;
        TestModule* end = nullptr;
        std::vector<int> sourceRunsBefore;
    } driver;
    driver.source = &source;
    driver.end = &end;
    for (int b = 0; b < 3; ++b)
        ASSERT_EQ(BlockFrame::run(host->instance(), &driver), BlockFrame::Ran);
    EXPECT_NE(host->instance().getBlockRunner()->current(), nullptr);
    EXPECT_EQ(driver.sourceRunsBefore, (std::vector<int>{1, 2, 3}));
    // Still 3 after the pulls, so evaluating the end with the block's stamp did not run the source
    // a second time.
    EXPECT_EQ(source.blocks, 3);
    EXPECT_EQ(end.blocks, 3);
    EXPECT_EQ(stray.blocks, 0);
}

TEST_F(TimersTest, OfflineRenderEqualsTheSystemTimerSampleForSample)
{
    constexpr size_t kBlocks = 40;
    // Builds the manager and the patch anew on each call, so both renders start from the same
    // state and a stamp of 0. Returns the first 40 * 64 = 2560 samples.
    auto render = [&](bool offline) {
        DeviceManager::destroy();
        PatchHost patch(48000, 64);
        auto& a = patch.add(new ToneSource(440.0, 0.4));
        auto& b = patch.add(new ToneSource(1234.5, 0.3));
        auto& sink = patch.add(new CaptureSink(1, kBlocks * 64));
        patch.link(a, 0, sink, 0);
        patch.link(b, 0, sink, 0);
        DeviceManager& devices = *DeviceManager::instance();
        NodletInstance* instance = &patch.instance();
        // Both the instance and the manager are told, and before the start.
        if (offline) {
            instance->setOffline(true);
            devices.setOffline(instance, true);
        }
        EXPECT_TRUE(devices.playStop(instance, true));
        const uint64_t start = PHostTimeNanos();
        while (devices.getProcessCount(instance) < kBlocks * 64 && PHostTimeNanos() - start < 10000000000ull)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(devices.playStop(instance, false));
        std::vector<Sample> out = sink.recorded();
        // Polling each millisecond lets the timer run past the target, so the surplus is cut. A
        // short recording stays short and fails the size checks instead of being padded with
        // zeros.
        out.resize(std::min(out.size(), kBlocks * 64));
        return out;
    };
    const std::vector<Sample> realtime = render(false);
    const std::vector<Sample> offline = render(true);
    ASSERT_EQ(realtime.size(), kBlocks * 64);
    ASSERT_EQ(offline.size(), kBlocks * 64);
    for (size_t i = 0; i < realtime.size(); ++i)
        ASSERT_EQ(realtime[i], offline[i]) << "sample " << i;
    // Two silent renders would also be equal; this rules them out.
    EXPECT_NE(realtime[100], 0.0);
}

} // namespace
} // namespace tarvik::test
