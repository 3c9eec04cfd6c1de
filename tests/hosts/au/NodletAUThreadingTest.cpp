#include "hosts/au/AUTestSupport.h"

#include <atomic>
#include <thread>

namespace tarvik::test {
namespace {

using namespace au;

using NodletAUThreadingTest = TestUnitTest;

// Blocks render while another thread moves a parameter and the GUI thread
// delivers the unit's events: values arrive, nothing races.
TEST_F(NodletAUThreadingTest, ParametersMoveWhileTheUnitRenders)
{
    NodletAU& m = load(makeUnitModule(kTypeEffect, "tgan", 2, 2, "Gain"));
    bench.setInputConstant(0, 1.0);
    std::atomic<bool> done{false};
    std::thread processing([&] {
        for (int i = 0; i < 200; ++i)
            bench.runBlocks(1);
        done = true;
    });
    std::thread osc([&] {
        Parameter* gain = m.getParameter(0);
        int i = 0;
        do {
            m.setParameterFloat(gain, 0.5f + float(i++ % 2) * 0.25f);
            m.fireParameterUpdate(gain, true);
            PAUEvents::parameterChanged(nullptr, nullptr, {m.getUnit(), 1, kScopeGlobal, 0}, -3.0f);
        } while (!done.load());
    });
    while (!done.load())
        m.deliverUnitEvents();
    processing.join();
    osc.join();
    m.deliverUnitEvents();
    EXPECT_DOUBLE_EQ(m.getParameter(1)->getNormalizedValue() * 72.0 - 60.0, -3.0);
}

} // namespace
} // namespace tarvik::test
