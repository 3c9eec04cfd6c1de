#include "hosts/sdk/SDKTestSupport.h"
#include "engine/NodletRunState.h"
#include "model/parameters/Parameter.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace tarvik::test {
namespace {

// The instance sets its parameter from inside every block on the processing
// thread while the GUI thread runs idle passes that announce those changes
// to the parameter's links: the two meet only in the value and the queue.
TEST(NodletPlugThreadingTest, ValuesSetFromProcessingReachLinksThroughTheIdlePass)
{
    SDKTestControl& control = scriptedControl();
    control.paramCount = 1;
    control.params[0] = numberInfo(0, "Level", 0.5, 0.0, 1.0);
    control.setDuringProcess = 1;
    control.setId = 0;
    control.setValue = 0.75;
    ModuleBench bench;
    NodletPlug& module = bench.load(makeScripted());
    Parameter follower(nullptr, 0, "Follower", 0.0, 0.0, 1.0, 0.01, 1, true, "", 2, 0);
    module.addLink(0, &follower);

    std::atomic<bool> done{false};
    std::thread processing([&] {
        for (int i = 0; i < 2000; ++i)
            module.process();
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        bench.runIdle();
    processing.join();
    bench.runIdle();

    double seen = 0.0;
    follower.getValue(seen);
    EXPECT_EQ(seen, 0.75);
    EXPECT_EQ(control.processCalls, 2000);
    module.removeLink(0, &follower);
}

// The scripted instance in a patch whose blocks run on a driver's thread: a
// cable from a module of the patch into it is made and taken away, each
// step lasting four blocks beside it (the editor made to wait there, as a
// descheduled one would): the untouched chain plays every block, whether
// the instance is plain, a transport source, or run by its tick after the
// block (no outputs).
TEST(NodletPlugThreadingTest, ThePatchPlaysEveryBlockWhileACableIntoAnInstanceChanges)
{
    LogCapture quiet;
    const std::pair<const char*, std::function<void(SDKTestControl&)>> kinds[] = {
        {"plain", [](SDKTestControl&) {}},
        {"a transport source", [](SDKTestControl& c) { c.canSource = 1; }},
        {"without outputs", [](SDKTestControl& c) { c.pinCounts[1] = 0; }},
    };
    for (const auto& [what, shape] : kinds) {
        SCOPED_TRACE(what);
        shape(scriptedControl());
        PatchHost host(48000, 64);
        NodletPlug& plug = host.add(makeScripted());
        ASSERT_EQ(NodletRunState::ticksAfterBlock(plug), plug.getConnectors(Nodlet::Outputs).empty());
        EXPECT_EQ(missedBesideSlowCables(host, plug), 0);
    }
}

} // namespace
} // namespace tarvik::test
