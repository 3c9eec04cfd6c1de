// An analysis the patch plays, changed by steps that run beside the blocks
// on a driver's thread: the blocks neither process nor tick it while a step
// holds it fenced, so the step and the frame clock never meet in it.
#include "devices/block/BlockFrame.h"
#include "devices/manager/DeviceManager.h"
#include "engine/NodletInstance.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "modules/spectral/FFT.h"
#include "modules/spectral/iFFT.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tarvik::test {
namespace {

// Waits (10 s at most) until done() holds.
void waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// An analysis whose cable changes take their time (inStep), and that counts
// what the clock's ticks ask it while one lasts: a tick that finds it missed
// a block asks whether it runs, to clear it.
class WatchedAnalysis : public FFT {
public:
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override
    {
        FFT::connectionStateChanged(direction, channel, disconnected);
        stepping.store(true);
        if (inStep)
            inStep();
        stepping.store(false);
    }
    std::function<void()> inStep;
    std::atomic<bool> stepping{false};
    mutable std::atomic<int> askedInSteps{0};

protected:
    bool isRunning() const override
    {
        if (stepping.load())
            askedInSteps.fetch_add(1);
        return FFT::isRunning();
    }
};

// source -> analysis -> resynthesis -> end, the analysis's input cable
// taken away and made again outside a hold, each step lasting two blocks:
// the blocks run beside both (the analysis clears itself as it loses its
// input), and no tick of theirs asks the fenced analysis anything.
TEST(FencedAnalysisThreadingTest, TheBlocksTicksLeaveAnAnalysisTheStepsChangeAsItStands)
{
    LogCapture quiet;
    DeviceManager::destroy();
    auto host = std::make_unique<PatchHost>(48000, 64);
    TestModule& source = host->add(&(new TestModule())->pins(SignalSample, 0, 1));
    source.outputLevel = Sample(0.5);
    auto& analysis = host->add(new WatchedAnalysis());
    auto& resynthesis = host->add(new iFFT());
    TestModule& end = host->add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
    ASSERT_TRUE(host->link(source, 0, analysis, 0));
    ASSERT_TRUE(host->link(analysis, 0, resynthesis, 0));
    ASSERT_TRUE(host->link(analysis, 1, resynthesis, 1));
    ASSERT_TRUE(host->link(resynthesis, 0, end, 0));

    std::atomic<int> ran{0};
    std::atomic<int> missed{0};
    std::atomic<bool> stop{false};
    std::thread driver([&] {
        while (!stop.load()) {
            (BlockFrame::run(host->instance(), nullptr) == BlockFrame::Ran ? ran : missed).fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    waitFor([&] { return ran.load() > 40; });
    int steps = 0;
    analysis.inStep = [&] {
        ++steps;
        const int before = ran.load();
        waitFor([&] { return ran.load() > before + 1 || missed.load() > 0; });
    };
    const Link input{source.getUID(), 0, analysis.getUID(), 0};
    EXPECT_TRUE(host->root().unlinkNodlets(input, true));
    EXPECT_TRUE(host->root().linkNodlets(input, true));
    analysis.inStep = nullptr;
    stop.store(true);
    driver.join();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(missed.load(), 0);
    EXPECT_EQ(analysis.askedInSteps.load(), 0);
    host.reset();
    DeviceManager::destroy();
}

} // namespace
} // namespace tarvik::test
