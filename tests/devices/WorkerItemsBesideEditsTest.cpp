// Blocks on a driver's thread beside the steps of an edit over modules that
// DSP worker items run, in patches whose walks the items cannot always
// leave as they stand on their own: an item that runs a sync source's block
// routine first. Each step is made to wait in the middle until blocks ran
// beside it, as a descheduled GUI thread would; no block is lost.
#include "devices/manager/DeviceManager.h"
#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"
#include "support/WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace {

// Waits (10 s at most) until done() holds.
void waitUntil(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// A module that is a transport of its own, followed by nobody: a schedule
// leaves its block routine to its worker item. Counts the routines.
class SourceModule : public TestSyncSource {
public:
    SourceModule() { pins(SignalSample, 1, 1); }
    void connectListeners() override
    {
        routines.fetch_add(1);
        SyncSource::connectListeners();
    }
    std::atomic<int> routines{0};
};

Link cableOf(Nodlet& from, Nodlet& to)
{
    Link link;
    link.producerUID = from.getUID();
    link.listenerUID = to.getUID();
    return link;
}

// source -> end, the driver's; sideSource -> a (worker 0) -> b (worker 1)
// -> sideEnd, each passing its input's first sample on, b a sync source
// whose routine its item runs first.
class WorkerItemsBesideEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceManager::destroy();
        host = std::make_unique<PatchHost>(48000, 64);
        ASSERT_TRUE(addUntouchedChain(*host, source, end));
        sideSource = &host->add(&(new TestModule())->pins(SignalSample, 0, 1));
        sideSource->outputLevel = Sample(7);
        auto* stepped = new SteppedModule();
        stepped->pins(SignalSample, 1, 1);
        a = &host->add(stepped);
        b = &host->add(new SourceModule());
        host->instance().getSyncSourceManager()->addSource(b);
        sideEnd = &host->add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
        auto passOn = [](TestModule& self) { self.samplePorts().out(0)[0] = self.samplePorts().in(0)[0]; };
        a->onProcess = passOn;
        b->onProcess = passOn;
        ASSERT_TRUE(host->link(*sideSource, 0, *a, 0));
        ASSERT_TRUE(host->link(*a, 0, *b, 0));
        ASSERT_TRUE(host->link(*b, 0, *sideEnd, 0));
        DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
        pool->createWorkers(2);
        ASSERT_EQ(pool->assignWorker(a, 0), 0);
        ASSERT_EQ(pool->assignWorker(b, 1), 1);
        driver = std::make_unique<BlockDriver>(host->instance(), *source, *end, sideEnd);
        waitUntil([&] { return driver->ran.load() > 4 && b->routines.load() > 4; });
        ASSERT_GT(b->routines.load(), 4);
    }
    void TearDown() override
    {
        driver.reset();
        releaseWorkers(host->root());
        host.reset();
        DeviceManager::destroy();
    }
    // Each step over `module` waits until two blocks ran beside it (or one
    // was lost).
    void slowSteps(SteppedModule& module)
    {
        module.inStep = [this] {
            ++steps;
            for (int k = 0; k < 2; ++k) {
                const int before = driver->ran.load();
                waitUntil([&] { return driver->ran.load() > before || driver->missed.load() > 0; });
            }
        };
    }
    // Blocks run on once the edit is over: the chain heard again, its
    // source's routine run again.
    void expectPlaysOn()
    {
        const int routines = b->routines.load();
        const int ran = driver->ran.load();
        waitUntil([&] { return driver->ran.load() > ran + 4 && b->routines.load() > routines + 4; });
        driver->stop();
        EXPECT_EQ(driver->missed.load(), 0);
        EXPECT_GT(b->routines.load(), routines + 4);
        EXPECT_EQ(sideEnd->samplePorts().in(0)[0], Sample(7));
    }

    std::unique_ptr<PatchHost> host;
    TestModule* source = nullptr;
    TestModule* end = nullptr;
    TestModule* sideSource = nullptr;
    SteppedModule* a = nullptr;
    SourceModule* b = nullptr;
    TestModule* sideEnd = nullptr;
    std::unique_ptr<BlockDriver> driver;
    int steps = 0;
};

// The cable into a, taken away and made again in a hold and outside one:
// each step fences a, an item that b's item reads; b's item is left with
// its source's routine while a is, and every other block plays.
TEST_F(WorkerItemsBesideEditsTest, StepsOverAnItemThatASourcesItemReadsRunBesideTheBlocks)
{
    LogCapture quiet;
    slowSteps(*a);
    NodletGroup& root = host->root();
    for (bool held : {true, false}) {
        std::optional<GraphChangeHold> hold;
        if (held)
            hold.emplace(&host->instance());
        ASSERT_TRUE(root.unlinkNodlets(cableOf(*sideSource, *a), true));
        ASSERT_TRUE(root.linkNodlets(cableOf(*sideSource, *a), true));
    }
    a->inStep = nullptr;
    EXPECT_EQ(steps, 4);
    expectPlaysOn();
}

// Beside the chain, a group whose member runs on a worker (an item of the
// group's walk) into an end of its own. The blocks stopped, a cable of the
// group made anew publishes the patch's walk with no block to take it
// over, and the blocks start again inside the next step, over a: that step
// meets a walk with a group's worker published before a block took it
// over, and fences a all the same, so every block plays beside it.
TEST_F(WorkerItemsBesideEditsTest, AStepBeforeABlockTookOverAWalkWithAGroupsWorkerRunsBesideTheBlocks)
{
    LogCapture quiet;
    NodletInstance& instance = host->instance();
    NodletGroup& root = host->root();
    auto* group = new NodletGroup(&root);
    group->init(&instance, root.getDSPInfo());
    root.addNodlet(group);
    group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* inner = new TestModule();
    inner->pins(SignalSample, 1, 1);
    inner->onProcess = b->onProcess;
    inner->init(&instance, root.getDSPInfo());
    group->addNodlet(inner);
    ASSERT_TRUE(group->linkNodlets(cableOf(*group, *inner), true));
    ASSERT_TRUE(group->linkNodlets(cableOf(*inner, *group), true));
    TestModule& groupEnd = host->add(&(new TestModule())->pins(SignalSample, 1, 0).drivenEnd());
    ASSERT_TRUE(host->link(*sideSource, 0, *group, 0));
    ASSERT_TRUE(host->link(*group, 0, groupEnd, 0));
    ASSERT_EQ(DSPWorkerThreadPool::instance()->assignWorker(inner, 0), 0);
    const int ran = driver->ran.load();
    waitUntil([&] { return driver->ran.load() > ran + 2; });
    driver.reset();
    ASSERT_TRUE(root.unlinkNodlets(cableOf(*group, groupEnd), true));
    ASSERT_TRUE(root.linkNodlets(cableOf(*group, groupEnd), true));
    a->inStep = [&] {
        if (!driver)
            driver = std::make_unique<BlockDriver>(instance, *source, *end, sideEnd);
        ++steps;
        const int before = driver->ran.load();
        waitUntil([&] { return driver->ran.load() > before + 1 || driver->missed.load() > 0; });
    };
    ASSERT_TRUE(root.unlinkNodlets(cableOf(*sideSource, *a), true));
    ASSERT_TRUE(root.linkNodlets(cableOf(*sideSource, *a), true));
    a->inStep = nullptr;
    EXPECT_EQ(steps, 2);
    expectPlaysOn();
    EXPECT_EQ(groupEnd.samplePorts().in(0)[0], Sample(7)) << "the group plays on";
    DSPWorkerThreadPool::instance()->removeFromWorker(0, inner);
    group->removeListener(DSPWorkerThreadPool::instance()->getWorker(0));
}

// Beside the chain, a module on a worker on a cycle that nothing else reads
// (w -> x -> w), which no pull from an end reaches: the walk hands it out
// as an item, as the pool's pass over it ran it, so the steps over a run
// beside the blocks, and the cycle plays on through them.
TEST_F(WorkerItemsBesideEditsTest, StepsBesideAWorkersCycleNoEndReadsRunBesideTheBlocks)
{
    LogCapture quiet;
    TestModule& w = host->add(&(new TestModule())->pins(SignalSample, 1, 1));
    TestModule& x = host->add(&(new TestModule())->pins(SignalSample, 1, 1));
    ASSERT_TRUE(host->link(w, 0, x, 0));
    ASSERT_TRUE(host->link(x, 0, w, 0));
    std::atomic<int> cycles{0};
    w.onProcess = [&](TestModule&) { cycles.fetch_add(1); };
    ASSERT_EQ(DSPWorkerThreadPool::instance()->assignWorker(&w, 0), 0);
    const int ran = driver->ran.load();
    waitUntil([&] { return driver->ran.load() > ran + 2 && cycles.load() > 2; });
    const int cycled = cycles.load();
    slowSteps(*a);
    NodletGroup& root = host->root();
    ASSERT_TRUE(root.unlinkNodlets(cableOf(*sideSource, *a), true));
    ASSERT_TRUE(root.linkNodlets(cableOf(*sideSource, *a), true));
    a->inStep = nullptr;
    EXPECT_EQ(steps, 2);
    EXPECT_GT(cycles.load(), cycled) << "the cycle plays beside the steps";
    expectPlaysOn();
    DSPWorkerThreadPool::instance()->removeFromWorker(0, &w);
}

} // namespace
} // namespace tarvik::test
