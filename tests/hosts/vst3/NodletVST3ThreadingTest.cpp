// Parameter changes from the GUI, an OSC receiver and the plug-in's editor
// while blocks run on another thread, and the idle pass handing values to
// the controller: nothing is lost, nothing races.
#include "devices/manager/DeviceManager.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "model/parameters/Parameter.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "util/threads/ThreadRole.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace tarvik::test {
namespace {

TEST_F(Vst3Test, ChangesFromEveryThreadReachThePluginWhileItProcesses)
{
    ScratchFolder home;
    ScopedEnv homeEnv("HOME", home.path());
    ModuleBench bench(44100, 64);
    auto& m = bench.load(makeEffect());
    ASSERT_TRUE(m.isEnabled());
    Parameter* gain = m.getParameter(0);
    Parameter* cutoff = m.getParameter(1);
    std::atomic<bool> running{true};
    std::thread processing([&] {
        ThreadRole::setCurrent(ThreadRole::RealTime);
        while (running.load(std::memory_order_acquire))
            bench.runBlocks(1);
    });
    auto changer = [&](Parameter* p, ThreadRole::Role role) {
        return std::thread([&m, p, role] {
            ThreadRole::setCurrent(role);
            for (int i = 1; i <= 500; ++i) {
                m.setParameterDouble(p, i / 500.0);
                m.fireParameterUpdate(p, true);
            }
        });
    };
    std::thread gui = changer(gain, ThreadRole::Background);
    std::thread osc = changer(cutoff, ThreadRole::RealTime);
    std::thread editor([&m] {
        for (int i = 1; i <= 500; ++i)
            m.handler().performEdit(5, i / 500.0);
    });
    for (int i = 0; i < 200; ++i)
        m.OnIdle(1.0);
    gui.join();
    osc.join();
    editor.join();
    // Two more blocks deliver whatever the last block did not see.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    running.store(false, std::memory_order_release);
    processing.join();
    bench.runBlocks(1);
    m.OnIdle(1.0);
    control->pointCount = 0;
    bench.runBlocks(1);
    EXPECT_EQ(control->lastSetParamValue, 1.0);
    EXPECT_EQ(m.getParameter(5)->getNormalizedValue(), 1.0);
    EXPECT_EQ(bench.processingAllocations(), 0u);
}

// A latency that passes through 0 again and again while the patch plays on
// the device's thread: each restart relinks the module on this (the GUI)
// thread, its latency pin going and coming; the pin's cable is kept through
// every 0, the patch plays on, and nothing races.
TEST_F(Vst3Test, ALatencyThroughZeroWhileThePatchPlays)
{
    LogCapture quiet;
    control->latency = 480;
    PatchHost host(48000, 64);
    auto& tone = host.add(new ToneSource(440.0));
    auto& m = host.add(makeEffect());
    auto& left = host.add(new CaptureSink(1, 1 << 16));
    auto& delay = host.add(new CaptureSink(1, 1 << 16));
    ASSERT_EQ(m.getNumOutputs(SignalSample), 3u);
    ASSERT_TRUE(host.link(tone, 0, m, 0));
    ASSERT_TRUE(host.link(m, 0, left, 0));
    ASSERT_TRUE(host.link(m, 2, delay, 0));
    host.startOffline();
    ASSERT_TRUE(host.playMore(64 * 8));
    for (int i = 0; i < 60; ++i) {
        control->latency = i % 2 == 0 ? 0 : 480;
        m.handler().restartComponent(vst3::kLatencyChanged);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_TRUE(host.playMore(64 * 8));
    host.stopOffline();
    EXPECT_TRUE(m.isEnabled());
    EXPECT_EQ(host.linksFrom(m), (std::vector<std::pair<int32_t, std::string>>{
                                     {0, left.getUID()}, {2, delay.getUID()}}));
    const std::vector<Sample>& told = delay.recorded();
    EXPECT_GT(std::count(told.begin(), told.end(), Sample(480)), 0);
    const std::vector<Sample>& heard = left.recorded();
    EXPECT_GT(std::count_if(heard.begin(), heard.end(), [](Sample s) { return s != 0; }), 0);
}

// Blocks on a driver's thread, as a device runs them, beside the plug-in
// (PlayedBeside). Its latency passes through 0 and back, each restart
// rebuilding its pins as the pins-changed event asks (an edit), the
// plug-in slow to tell its buses meanwhile: every block of each rebuild
// plays the source into the end.
TEST_F(Vst3Test, ThePatchPlaysEveryBlockWhileThePluginsPinsAreRebuilt)
{
    LogCapture quiet;
    control->latency = 480;
    DeviceManager::destroy();
    {
        PatchHost host(48000, 64);
        auto& m = host.add(makeEffect());
        ASSERT_EQ(m.getNumOutputs(SignalSample), 3u);
        PlayedBeside patch(host, m);
        BlockDriver driver(host.instance(), patch.source, patch.end);
        SlowStep slow{driver};
        control->busInfoContext = &slow;
        control->onBusInfo = &SlowStep::wait;
        for (uint32_t latency : {0u, 480u, 0u}) {
            SCOPED_TRACE(latency);
            slow.clear();
            control->latency = latency;
            m.handler().restartComponent(vst3::kLatencyChanged);
            EXPECT_GE(slow.waits, 4);
            EXPECT_GE(slow.ran, slow.waits);
            EXPECT_EQ(slow.missed, 0) << "of " << slow.ran + slow.missed << " blocks";
            EXPECT_EQ(m.getNumOutputs(SignalSample), latency == 0 ? 2u : 3u);
        }
        control->onBusInfo = nullptr;
        EXPECT_TRUE(m.isEnabled());
        EXPECT_EQ(host.linksFrom(m), (std::vector<std::pair<int32_t, std::string>>{{0, patch.outOf.getUID()}}));
    }
    DeviceManager::destroy();
}

} // namespace
} // namespace tarvik::test
