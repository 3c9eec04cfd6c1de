#include "hosts/sdk/SDKTestSupport.h"
#include "model/parameters/Parameter.h"

#include <atomic>
#include <thread>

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

} // namespace
} // namespace tarvik::test
