// Parameter changes from the GUI, an OSC receiver and the plug-in's editor
// while blocks run on another thread, and the idle pass handing values to
// the controller: nothing is lost, nothing races.
#include "hosts/vst3/Vst3Fixture.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "util/threads/ThreadRole.h"

#include <atomic>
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

} // namespace
} // namespace tarvik::test
