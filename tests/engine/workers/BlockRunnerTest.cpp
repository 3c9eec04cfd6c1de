#include "engine/walk/BlockRunner.h"
#include "engine/NodletRunState.h"
#include "engine/workers/BlockBarrier.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/ProcessingThread.h"

#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/hosttime/PHostTime.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/LogCapture.h"
#include "support/TestModule.h"
#include "support/WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

using test::TestModule;
using test::TestSyncSource;

bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
        PmilliSleep(1);
    return done();
}

// The pool's workers end with each test.
class PoolBarrier : public ::testing::Test {
protected:
    void TearDown() override
    {
        DSPWorkerThreadPool::destroy();
        EXPECT_TRUE(waitFor([] { return ProcessingThread::liveCount() == 0; }));
    }
    test::LogCapture quiet;
};

// Long enough to be worth a helper.
void countRun(void* item, uint64_t)
{
    const uint64_t until = PHostTimeNanos() + 20000;
    while (PHostTimeNanos() < until) {
    }
    static_cast<std::atomic<uint64_t>*>(item)->fetch_add(1, std::memory_order_relaxed);
}

// Every helper must run its own list in every block: the driver watches
// the helpers' counters before it helps or waits (either would take a
// sleeping helper's list over and hide a lost wake-up). Now and then the
// helpers have gone to sleep before the next block. Pass requests of the
// pulling drivers still reach the same workers.
TEST_F(PoolBarrier, EveryHelperWakesForEveryBlock)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(3);
    BlockBarrier& barrier = *pool->getBlockBarrier();
    ASSERT_TRUE(barrier.acquireDriver());
    EXPECT_FALSE(barrier.acquireDriver());   // one driver at a time
    std::atomic<uint64_t> runs[4] = {};
    void* items[4] = {&runs[0], &runs[1], &runs[2], &runs[3]};
    for (uint64_t block = 0; block < 3000; ++block) {
        barrier.begin(4, &countRun, items, block);
        if (block % 500 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (uint32_t i = 0; i < 4; ++i) {
            if (barrier.ownerOf(i) == 0)
                continue;
            const uint64_t until = PHostTimeNanos() + 5000000000ull;
            while (runs[i].load(std::memory_order_relaxed) <= block && PHostTimeNanos() < until)
                std::this_thread::yield();
            ASSERT_EQ(runs[i].load(), block + 1) << "block " << block << " item " << i;
        }
        barrier.help();
        ASSERT_EQ(barrier.waitUntil(PHostTimeNanos() + 5000000000ull), 0u);
        for (auto& r : runs)
            ASSERT_EQ(r.load(), block + 1);
    }
    barrier.releaseDriver();
    std::vector<uint32_t> owners;
    for (uint32_t i = 0; i < 4; ++i)
        owners.push_back(barrier.ownerOf(i));
    std::sort(owners.begin(), owners.end());
    EXPECT_EQ(owners, (std::vector<uint32_t>{0, 1, 2, 3}));   // one each
    const uint64_t passes = pool->getWorker(0)->passCount();
    pool->getWorker(0)->wake(1);
    EXPECT_TRUE(waitFor([&] { return pool->getWorker(0)->passCount() > passes; }));
}

// Items measured on a clock of their own: each thread's clock moves only by
// the nanoseconds its items say they take, so the measured loads are exact
// however busy the machine is. A short real spin gives the helper a load.
thread_local uint64_t itemClock = 0;
uint64_t readItemClock()
{
    return itemClock;
}
void takeNanos(void* item, uint64_t)
{
    itemClock += *static_cast<uint64_t*>(item);
    const uint64_t until = PHostTimeNanos() + 2000;
    while (PHostTimeNanos() < until) {
    }
}

// One item as long as the three others together: once measured it gets a
// thread of its own and the three share the other, whatever the even
// start-up assignment was. The helper's load shows as a worker's load.
TEST_F(PoolBarrier, ItemsAreAssignedByTheirMeasuredLoad)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(1);
    pool->prepare(64, 48000, 64);
    BlockBarrier& barrier = *pool->getBlockBarrier();
    barrier.setMeasureClock(&readItemClock);
    ASSERT_TRUE(barrier.acquireDriver());
    uint64_t nanos[4] = {1500000, 500000, 500000, 500000};
    void* items[4] = {&nanos[0], &nanos[1], &nanos[2], &nanos[3]};
    auto runBlocks = [&](uint64_t from, uint64_t count) {
        for (uint64_t block = from; block < from + count; ++block) {
            barrier.begin(4, &takeNanos, items, block);
            barrier.help();
            ASSERT_EQ(barrier.waitUntil(PHostTimeNanos() + 5000000000ull), 0u);
        }
    };
    // A helper descheduled inside its list loses an item to the driver
    // until the next balance: the assignment is looked at once a balance
    // has followed a run of blocks without one.
    const auto assignedByLoad = [&] {
        return barrier.ownerOf(0) != barrier.ownerOf(1) && barrier.ownerOf(1) == barrier.ownerOf(2) &&
               barrier.ownerOf(1) == barrier.ownerOf(3);
    };
    runBlocks(0, 3 * BlockBarrier::kBalanceEvery);
    for (uint64_t period = 3; period < 20 && !assignedByLoad(); ++period)
        runBlocks(period * BlockBarrier::kBalanceEvery, BlockBarrier::kBalanceEvery);
    EXPECT_EQ(barrier.costOf(0), 1500000u);
    EXPECT_EQ(barrier.costOf(1), 500000u);
    EXPECT_TRUE(assignedByLoad()) << barrier.ownerOf(0) << barrier.ownerOf(1) << barrier.ownerOf(2)
                                  << barrier.ownerOf(3);
    // A helper starved of its core has its lists taken over by the driver:
    // more blocks until it has run one, however long that takes.
    const uint64_t until = PHostTimeNanos() + 20000000000ull;
    for (uint64_t block = 20 * BlockBarrier::kBalanceEvery;
         pool->getWorker(0)->getAverageLoad() <= 0.0 && PHostTimeNanos() < until; block += 16)
        runBlocks(block, 16);
    barrier.releaseDriver();
    barrier.setMeasureClock(nullptr);
    EXPECT_GT(pool->getWorker(0)->getAverageLoad(), 0.0);
}

// Eight items of near-equal cost whose costs wander by a tenth from one
// balance to the next (as a patch's voices do) keep their threads once
// assigned by cost: a move would send an item's data to another core for no
// real gain. No helper serves this barrier, so the driver runs every list
// and only the balance decides the owners.
TEST(BlockBarrier, NearEqualItemsKeepTheirThreadsThroughBalances)
{
    BlockBarrier barrier;
    barrier.setHelperCount(4);
    barrier.setMeasureClock(&readItemClock);
    ASSERT_TRUE(barrier.acquireDriver());
    constexpr uint32_t kItems = 8;
    uint64_t nanos[kItems];
    void* items[kItems];
    for (uint32_t i = 0; i < kItems; ++i)
        items[i] = &nanos[i];
    const auto owners = [&] {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < kItems; ++i)
            out.push_back(barrier.ownerOf(i));
        return out;
    };
    std::vector<uint32_t> settled;
    uint32_t changes = 0;
    for (uint64_t period = 0, block = 0; period < 16; ++period) {
        for (uint32_t i = 0; i < kItems; ++i)
            nanos[i] = 90000 + 5000 * ((i * 3 + period * 2) % 5);
        for (const uint64_t end = block + BlockBarrier::kBalanceEvery; block < end; ++block) {
            barrier.begin(kItems, &takeNanos, items, block);
            barrier.help();
            ASSERT_EQ(barrier.waitUntil(PHostTimeNanos() + 5000000000ull), 0u);
        }
        if (period >= 2 && owners() != settled)
            changes += !settled.empty();
        if (period >= 2)
            settled = owners();
    }
    barrier.releaseDriver();
    barrier.setMeasureClock(nullptr);
    EXPECT_EQ(changes, 0u);
    for (uint32_t t = 0; t < 5; ++t)
        EXPECT_LE(std::count(settled.begin(), settled.end(), t), 2) << "thread " << t;
}

// Runs blocks of takeNanos until the items' measured costs have been
// balanced a few times; block counts on.
void settle(BlockBarrier& barrier, void* const* items, uint32_t count, uint64_t& block)
{
    for (const uint64_t last = block + 3 * BlockBarrier::kBalanceEvery; block < last; ++block) {
        barrier.begin(count, &takeNanos, items, block);
        barrier.help();
        ASSERT_EQ(barrier.waitUntil(PHostTimeNanos() + 5000000000ull), 0u);
    }
}

// Settles three items, the first long and the others half as long, until
// the long one is the driver's and the two short ones the helper's.
void settleLongOnDriver(BlockBarrier& barrier, void* const* items, uint64_t& block)
{
    ASSERT_NO_FATAL_FAILURE(settle(barrier, items, 3, block));
    ASSERT_EQ(barrier.ownerOf(0), 0u);
    ASSERT_EQ(barrier.ownerOf(1), 1u);
    ASSERT_EQ(barrier.ownerOf(2), 1u);
}

// One block in which the thread that claims item held waits in it (up to
// 2 s) until item awaited has run, which records where and when it ran.
struct Hold {
    std::atomic<bool> armed{false};
    std::atomic<bool> holding{false};
    std::atomic<bool> awaitedRun{false};
    std::atomic<bool> awaitedRunWhileHeld{false};
    std::thread::id awaitedOn;
    uint64_t awaitedAt = 0;
    void* held = nullptr;
    void* awaited = nullptr;
};
Hold hold;

void holdUntilAwaitedRuns(void* item, uint64_t stamp)
{
    if (hold.armed.load() && item == hold.held) {
        hold.holding = true;
        const uint64_t until = PHostTimeNanos() + 2000000000ull;
        while (!hold.awaitedRun.load() && PHostTimeNanos() < until) {
        }
        hold.awaitedRunWhileHeld = hold.awaitedRun.load();
    } else if (hold.armed.load() && item == hold.awaited) {
        hold.awaitedOn = std::this_thread::get_id();
        hold.awaitedAt = PHostTimeNanos();
        hold.awaitedRun = true;
    }
    takeNanos(item, stamp);
}

// The driver's part of the held block: its items, the wait, and the hold
// disarmed for the blocks after.
void finishHeldBlock(BlockBarrier& barrier)
{
    barrier.help();
    EXPECT_EQ(barrier.waitUntil(PHostTimeNanos() + 5000000000ull), 0u);
    hold.armed = false;
}

void armHold(void* held, void* awaited)
{
    hold.held = held;
    hold.awaited = awaited;
    hold.holding = hold.awaitedRun = hold.awaitedRunWhileHeld = false;
    hold.awaitedOn = {};
    hold.awaitedAt = 0;
    hold.armed = true;
}

// A helper held up inside one item (descheduled, say) holds up only that
// item: the rest of its list is taken by a thread out of work, and the
// block ends as soon as the held item does.
TEST_F(PoolBarrier, AHelperHeldInsideAnItemLosesTheRestOfItsList)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(1);
    BlockBarrier& barrier = *pool->getBlockBarrier();
    barrier.setMeasureClock(&readItemClock);
    ASSERT_TRUE(barrier.acquireDriver());
    // The long item on the driver, the two short ones on the helper.
    uint64_t nanos[3] = {2000000, 1000000, 1000000};
    void* items[3] = {&nanos[0], &nanos[1], &nanos[2]};
    uint64_t block = 0;
    ASSERT_NO_FATAL_FAILURE(settleLongOnDriver(barrier, items, block));
    armHold(&nanos[1], &nanos[2]);
    barrier.begin(3, &holdUntilAwaitedRuns, items, block);
    finishHeldBlock(barrier);
    barrier.releaseDriver();
    barrier.setMeasureClock(nullptr);
    EXPECT_TRUE(hold.awaitedRunWhileHeld.load());
}

// A thread serving a standalone barrier as helper 0, as a pool worker does.
class ServingHelper {
public:
    explicit ServingHelper(BlockBarrier& barrier)
        : barrier_(barrier), thread_([this] {
              uint32_t seen = barrier_.wakeCount();
              while (!stop_.load()) {
                  barrier_.work(0);
                  seen = barrier_.awaitWake(seen, [this] { return stop_.load(); });
              }
          })
    {
    }
    ~ServingHelper()
    {
        stop_ = true;
        barrier_.poke();
        thread_.join();
    }
    std::thread::id id() const { return thread_.get_id(); }

private:
    BlockBarrier& barrier_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A helper that has not started its list a short while into the block
// (asleep, descheduled, woken onto a busy core) loses it to a helper out of
// work, not only to the driver: here the driver is held inside its own item
// until the absent helper's item has run, and the second helper never
// serves the barrier at all.
TEST_F(PoolBarrier, AHelperOutOfWorkTakesTheListOfAnAbsentOne)
{
    BlockBarrier barrier;
    barrier.setHelperCount(2);
    barrier.setMeasureClock(&readItemClock);
    std::thread::id helperId;
    {
        ServingHelper helper(barrier);
        helperId = helper.id();
        // One item a thread once measured.
        uint64_t nanos[3] = {1000000, 1000000, 1000000};
        void* items[3] = {&nanos[0], &nanos[1], &nanos[2]};
        uint64_t block = 0;
        ASSERT_NO_FATAL_FAILURE(settle(barrier, items, 3, block));
        void* driversItem = nullptr;
        void* absentsItem = nullptr;
        for (uint32_t i = 0; i < 3; ++i) {
            if (barrier.ownerOf(i) == 0)
                driversItem = &nanos[i];
            if (barrier.ownerOf(i) == 2)
                absentsItem = &nanos[i];
        }
        ASSERT_NE(driversItem, nullptr);
        ASSERT_NE(absentsItem, nullptr);
        armHold(driversItem, absentsItem);
        barrier.begin(3, &holdUntilAwaitedRuns, items, block);
        finishHeldBlock(barrier);
    }
    EXPECT_TRUE(hold.awaitedRunWhileHeld.load());
    EXPECT_EQ(hold.awaitedOn, helperId);
}

// The driver done with its own list before a helper that is under way would
// reach an item of its list takes that item at once rather than when it is
// late: here the helper's first item holds it until its second has run, and
// the second is not due before 100 ms (by the measured costs).
TEST_F(PoolBarrier, TheDriverOutOfWorkTakesAnItemItsOwnerIsNotDueAtYet)
{
    BlockBarrier barrier;
    barrier.setHelperCount(1);
    barrier.setMeasureClock(&readItemClock);
    uint64_t begun = 0;
    {
        ServingHelper helper(barrier);
        // By their measured costs the long item is the driver's and the two
        // short ones the helper's, the second due 100 ms into the block; in
        // real time every item is short.
        uint64_t nanos[3] = {200000000, 100000000, 100000000};
        void* items[3] = {&nanos[0], &nanos[1], &nanos[2]};
        uint64_t block = 0;
        ASSERT_NO_FATAL_FAILURE(settleLongOnDriver(barrier, items, block));
        armHold(&nanos[1], &nanos[2]);
        begun = PHostTimeNanos();
        barrier.begin(3, &holdUntilAwaitedRuns, items, block);
        // The helper under way first, so its list counts as started.
        while (!hold.holding.load() && PHostTimeNanos() < begun + 2000000000ull)
            std::this_thread::yield();
        ASSERT_TRUE(hold.holding.load());
        finishHeldBlock(barrier);
    }
    EXPECT_TRUE(hold.awaitedRunWhileHeld.load());
    EXPECT_EQ(hold.awaitedOn, std::this_thread::get_id());
    EXPECT_LT(hold.awaitedAt - begun, 100000000u);
}

TEST(BlockBarrier, TheDriverAloneRunsEverythingWithoutWorkers)
{
    std::vector<int> seen;
    int values[3] = {0, 1, 2};
    void* items[3] = {&values[0], &values[1], &values[2]};
    static std::vector<int>* out = nullptr;
    out = &seen;
    BlockBarrier barrier;
    barrier.begin(3, [](void* item, uint64_t) { out->push_back(*static_cast<int*>(item)); }, items, 0);
    barrier.help();
    EXPECT_EQ(barrier.waitUntil(0), 0u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

// Worker-owned sources summed by one module, run by the block runner.
class BlockRunnerWorkers : public PoolBarrier {
protected:
    BlockRunnerWorkers() : dsp(44100, 64, 512, 2, 0, 0), context(&dsp) {}

    void build(int sources, bool offline)
    {
        dsp.offline = offline ? 1 : 0;
        sum = std::make_unique<TestModule>();
        sum->pins(SignalSample, 1, 1);
        sum->onProcess = [](TestModule& self) {
            std::copy(self.samplePorts().in(0), self.samplePorts().in(0) + self.dsp().bufferSize, self.samplePorts().out(0));
        };
        sum->init(&context, &dsp);
        for (int i = 0; i < sources; ++i) {
            auto s = std::make_unique<TestModule>();
            s->pins(SignalSample, 0, 1);
            s->outputLevel = Sample(1 << i);
            s->init(&context, &dsp);
            s->setThreaded(true);
            test::connectSample(*s, 0, *sum, 0);
            modules.push_back(s.get());
            sources_.push_back(std::move(s));
        }
        modules.push_back(sum.get());
    }

    DSPInfo dsp;
    test::FakeNodletContext context;
    std::vector<std::unique_ptr<TestModule>> sources_;
    std::unique_ptr<TestModule> sum;
    std::vector<Nodlet*> modules;
};

TEST_F(BlockRunnerWorkers, OnTimeGroupsAreNeverReadAsSilence)
{
    build(6, true);
    BlockRunner runner(3);
    runner.publish(modules);
    for (uint64_t block = 0; block < 2000; ++block) {
        runner.runBlock(block * 64);
        ASSERT_EQ(sum->getSampleOutputBuffer(0)[63], Sample(63)) << "block " << block;
    }
    EXPECT_EQ(runner.overloads(), 0u);
    for (auto& s : sources_)
        EXPECT_EQ(s->blocks, 2000);
    EXPECT_EQ(runner.current()->workerItemCount(), 6u);
}

std::atomic<int> passWakes{0};
void countPassWake(uint64_t)
{
    passWakes.fetch_add(1);
}

// The pool's own passes are woken before a first schedule and for
// worker-owned modules the barrier does not hand out (inside a group), not
// for the groups it runs itself.
TEST_F(BlockRunnerWorkers, PassesAreWokenOnlyForWorkersTheScheduleLeavesToThem)
{
    build(2, true);
    BlockRunner runner(1);
    passWakes = 0;
    EXPECT_FALSE(runner.runBlock(0, &countPassWake));
    EXPECT_EQ(passWakes.load(), 1);

    runner.publish(modules);
    EXPECT_TRUE(runner.runBlock(64, &countPassWake));
    EXPECT_EQ(passWakes.load(), 1);

    NodletGroup group(nullptr);
    group.init(&context, &dsp);
    auto* inner = new TestModule();
    inner->pins(SignalSample, 0, 1);
    inner->init(&context, &dsp);
    group.addNodlet(inner);
    inner->setThreaded(true);
    modules.push_back(&group);
    runner.publish(modules);
    EXPECT_TRUE(runner.runBlock(128, &countPassWake));
    EXPECT_EQ(passWakes.load(), 2);
    inner->setThreaded(false);
}

TEST_F(BlockRunnerWorkers, ALateGroupIsAnOverloadAndReadsAsSilence)
{
    build(2, false);
    const std::thread::id driver = std::this_thread::get_id();
    std::atomic<bool> slow{false};
    // While slow: the driver's item keeps it busy long enough for the
    // helper to take the other one, which then misses the block's deadline.
    auto level = [&](Sample value, bool onDriver, int millis) {
        return [&slow, value, onDriver, millis, driver](TestModule& self) {
            if (slow.load() && (std::this_thread::get_id() == driver) == onDriver)
                std::this_thread::sleep_for(std::chrono::milliseconds(millis));
            std::fill(self.samplePorts().out(0), self.samplePorts().out(0) + self.dsp().bufferSize, value);
        };
    };
    sources_[0]->onProcess = level(1, true, 20);
    sources_[1]->onProcess = level(2, false, 60);
    BlockRunner runner(1);
    runner.publish(modules);
    runner.runBlock(0);
    EXPECT_EQ(sum->getSampleOutputBuffer(0)[0], Sample(3));
    slow = true;
    uint64_t block = 1;
    for (; block < 100 && runner.overloads() == 0; ++block) {
        runner.runBlock(block * 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(70));
    }
    ASSERT_EQ(runner.overloads(), 1u);
    EXPECT_EQ(sum->getSampleOutputBuffer(0)[0], Sample(1));   // the late one is silent
    slow = false;
    runner.runBlock(block * 64);
    EXPECT_EQ(sum->getSampleOutputBuffer(0)[0], Sample(3));
    EXPECT_EQ(runner.overloads(), 1u);
}

// Worker-owned modules fed by modules outside them: what they read is
// walked on the driver before they start (their pull finds it done, never
// runs it on a worker), and the block comes out as the same patch pulled
// without workers gives it.
void walkBeforeItems(DSPInfo& dsp, test::FakeNodletContext& context)
{
    // Offline settings: the workers' deadline is a second, not the block
    // period, so a busy machine (a sanitizer run beside other work) does
    // not make a worker late and its output silent.
    dsp.offline = 1;
    std::vector<std::unique_ptr<TestModule>> owned;
    auto make = [&](uint32_t inputs, Sample scale) {
        auto m = std::make_unique<TestModule>();
        m->pins(SignalSample, inputs, 1);
        auto count = std::make_shared<double>(0);
        m->onProcess = [count, scale](TestModule& self) {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k) {
                Sample x = 0;
                for (Sample* in : self.samplePorts().inputs())
                    x += in[k];
                self.samplePorts().out(0)[k] = x * scale + (*count)++ * Sample(0.001);
            }
        };
        m->init(&context, &dsp);
        owned.push_back(std::move(m));
        return owned.back().get();
    };
    struct Side {
        TestModule* source;
        TestModule* shaper;
        std::vector<TestModule*> workers;
        TestModule* sum;
    };
    Side sides[2];
    for (Side& side : sides) {
        side.source = make(0, Sample(0.25));
        side.shaper = make(1, Sample(0.5));
        side.sum = make(1, Sample(1));
        test::connectSample(*side.source, 0, *side.shaper, 0);
        for (int w = 0; w < 4; ++w) {
            TestModule* worker = make(1, Sample(w + 1));
            test::connectSample(w % 2 ? *side.shaper : *side.source, 0, *worker, 0);
            test::connectSample(*worker, 0, *side.sum, 0);
            side.workers.push_back(worker);
        }
    }
    const std::thread::id driver = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    auto onProcess = sides[0].source->onProcess;
    sides[0].source->onProcess = [&, onProcess](TestModule& self) {
        if (std::this_thread::get_id() != driver)
            elsewhere.fetch_add(1);
        onProcess(self);
    };
    std::vector<Nodlet*> scheduled;
    for (TestModule* worker : sides[0].workers) {
        worker->setThreaded(true);
        scheduled.push_back(worker);
    }
    scheduled.insert(scheduled.end(), {sides[0].source, sides[0].shaper, sides[0].sum});
    BlockRunner runner(3);
    runner.publish(scheduled);
    for (uint64_t block = 0; block < 500; ++block) {
        const uint64_t overloads = runner.overloads();
        runner.runBlock(block * dsp.bufferSize);
        sides[1].sum->evaluateForStamp(block * dsp.bufferSize);
        // A worker late even so is read as silence in its block: that block
        // says nothing about the order of the walk.
        if (runner.overloads() != overloads)
            continue;
        for (uint32_t k = 0; k < dsp.bufferSize; ++k)
            ASSERT_EQ(sides[0].sum->getSampleOutputBuffer(0)[k], sides[1].sum->getSampleOutputBuffer(0)[k])
                << "block " << block << " sample " << k;
    }
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_EQ(sides[0].source->blocks, 500);
    for (TestModule* worker : sides[0].workers)
        worker->setThreaded(false);
}

// Small blocks take a walk of their own (it fetches more ahead).
TEST_F(BlockRunnerWorkers, WhatWorkerItemsReadIsWalkedBeforeThem)
{
    walkBeforeItems(dsp, context);
    DSPInfo small(44100, 16, 512, 2, 0, 0);
    test::FakeNodletContext smallContext(&small);
    SCOPED_TRACE("block 16");
    walkBeforeItems(small, smallContext);
}

// A worker item that reads another one gets that item's block of the same
// stamp whichever the barrier hands out first: one not yet claimed runs on
// the reader's thread, once, and is skipped when its own turn comes.
TEST_F(BlockRunnerWorkers, AnItemReadingAnotherGetsItsBlockInEitherOrder)
{
    dsp.offline = 1;
    TestModule producer, reader, end;
    producer.pins(SignalSample, 0, 1).onProcess = [](TestModule& self) {
        std::fill(self.samplePorts().out(0), self.samplePorts().out(0) + self.dsp().bufferSize,
                  Sample(self.blocks));
    };
    reader.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * 2;
    };
    end.pins(SignalSample, 1, 1);
    for (TestModule* m : {&producer, &reader, &end})
        m->init(&context, &dsp);
    test::connectSample(producer, 0, reader, 0);
    test::connectSample(reader, 0, end, 0);
    producer.setThreaded(true);
    reader.setThreaded(true);
    BlockSchedule schedule;
    schedule.build({&producer, &reader, &end});
    ASSERT_EQ(schedule.workerItemCount(), 2u);
    const BlockSchedule::WorkerItem* items[2] = {schedule.workerRun(0), schedule.workerRun(1)};
    if (&items[0]->state->module != &producer)
        std::swap(items[0], items[1]);
    for (int block = 1; block <= 6; ++block) {
        const bool readerFirst = block % 2 == 0;
        const uint64_t stamp = uint64_t(block) * 64;
        BlockSchedule::runItem(items[readerFirst ? 1 : 0], stamp);
        BlockSchedule::runItem(items[readerFirst ? 0 : 1], stamp);
        EXPECT_EQ(producer.blocks, block);
        EXPECT_EQ(reader.blocks, block);
        EXPECT_EQ(reader.getSampleOutputBuffer(0)[63], Sample(2 * block)) << (readerFirst ? "reader first" : "producer first");
    }
    producer.setThreaded(false);
    reader.setThreaded(false);
}

// An item cabled back into itself reads its own previous block, as the
// pull gives it.
TEST_F(BlockRunnerWorkers, AnItemReadingItselfGetsItsPreviousBlock)
{
    TestModule loop, end;
    loop.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * Sample(0.5) + 1;
    };
    end.pins(SignalSample, 1, 1);
    loop.init(&context, &dsp);
    end.init(&context, &dsp);
    test::connectSample(loop, 0, loop, 0);
    test::connectSample(loop, 0, end, 0);
    loop.setThreaded(true);
    BlockSchedule schedule;
    schedule.build({&loop, &end});
    ASSERT_EQ(schedule.workerItemCount(), 1u);
    for (Sample expected : {Sample(1), Sample(1.5), Sample(1.75)}) {
        const uint64_t stamp = uint64_t(loop.blocks + 1) * 64;
        schedule.runBeforeWorkers(stamp);
        BlockSchedule::runItem(schedule.workerRun(0), stamp);
        EXPECT_EQ(loop.getSampleOutputBuffer(0)[0], expected);
    }
    loop.setThreaded(false);
}

// A module the walk skips before the items (busy on a worker late from
// the block before) is pulled by the item that reads it once it is free:
// the item still reads this block's output.
TEST_F(BlockRunnerWorkers, AnItemPullsAnUpstreamModuleTheWalkHadToSkip)
{
    dsp.offline = 1;
    TestModule upstream, item, end;
    upstream.pins(SignalSample, 0, 1).onProcess = [](TestModule& self) {
        std::fill(self.samplePorts().out(0), self.samplePorts().out(0) + self.dsp().bufferSize,
                  Sample(self.blocks));
    };
    item.pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
        for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
            self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k] * 2;
    };
    end.pins(SignalSample, 1, 1);
    for (TestModule* m : {&upstream, &item, &end})
        m->init(&context, &dsp);
    test::connectSample(upstream, 0, item, 0);
    test::connectSample(item, 0, end, 0);
    item.setThreaded(true);
    BlockSchedule schedule;
    schedule.build({&upstream, &item, &end});
    ASSERT_EQ(schedule.workerItemCount(), 1u);
    schedule.runBeforeWorkers(64);
    BlockSchedule::runItem(schedule.workerRun(0), 64);
    EXPECT_EQ(item.getSampleOutputBuffer(0)[0], Sample(2));

    NodletRunState& held = NodletRunState::of(upstream);
    std::atomic<bool> taken{false};
    std::thread late([&] {
        ASSERT_TRUE(held.takeWalkClaim(128));
        taken = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        held.releaseWalkClaim();
    });
    while (!taken)
        std::this_thread::yield();
    schedule.runBeforeWorkers(128);
    EXPECT_EQ(upstream.blocks, 1) << "skipped by the walk";
    BlockSchedule::runItem(schedule.workerRun(0), 128);
    late.join();
    EXPECT_EQ(upstream.blocks, 2);
    EXPECT_EQ(item.getSampleOutputBuffer(0)[0], Sample(4));
    item.setThreaded(false);
}

// A transport of its own: its block routine counts the blocks in its
// record's sample position, and notes how often it ran while the module
// `within` was claimed (inside that module's evaluation).
class CountingSource : public TestSyncSource {
public:
    CountingSource() { pins(SignalSample, 0, 1); }
    void connectListeners() override
    {
        routines.fetch_add(1);
        if (within && NodletRunState::of(*within).busy.load() != 0)
            routinesWithin.fetch_add(1);
        getSourceSyncInfo().samplePosition += 1;
        SyncSource::connectListeners();
    }
    Nodlet* within = nullptr;
    std::atomic<int> routines{0};
    std::atomic<int> routinesWithin{0};
};

// Writes the sample position of the record it follows (-1 without one).
void writeFollowedPosition(TestModule& self)
{
    const SyncInfo* info = self.getSyncInfo();
    std::fill(self.samplePorts().out(0), self.samplePorts().out(0) + self.dsp().bufferSize,
              info ? Sample(info->samplePosition) : Sample(-1));
}

void follow(TestModule& listener, SyncSource& source)
{
    listener.setSyncSource(&source);
    source.addListener(&listener);
}

// Sync sources inside worker groups whose followers are all in the same
// group run as the group's first work, once a block and before any
// follower reads them; a source followed from outside its group, and one
// that gains an outside follower after the schedule was built, stay in the
// driver's source pass. Followers read this block's record either way.
TEST_F(BlockRunnerWorkers, SourcesFollowedOnlyInsideAGroupRunInTheGroupsWork)
{
    dsp.offline = 1;
    auto makeGroup = [&] {
        auto group = std::make_unique<NodletGroup>(nullptr);
        group->init(&context, &dsp);
        group->setChannels(0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        return group;
    };
    auto makeSource = [&](NodletGroup& group) {
        auto* s = new CountingSource();
        s->init(&context, &dsp);
        context.syncSources.addSource(s);
        s->within = &group;
        group.addNodlet(s);
        return s;
    };
    auto makeFollower = [&](SyncSource& source) {
        auto* l = new TestModule();
        l->pins(SignalSample, 0, 1);
        l->onProcess = &writeFollowedPosition;
        l->init(&context, &dsp);
        follow(*l, source);
        return l;
    };
    auto g1 = makeGroup(), g2 = makeGroup();
    CountingSource* inner = makeSource(*g1);
    TestModule* innerFollower = makeFollower(*inner);
    g1->addNodlet(innerFollower);
    g1->linkNodlets(Link{innerFollower->getUID(), 0, g1->getUID(), 0}, true);
    CountingSource* shared = makeSource(*g2);
    CountingSource* alone = makeSource(*g2);
    TestModule* sharedInside = makeFollower(*shared);
    g2->addNodlet(sharedInside);
    g2->linkNodlets(Link{sharedInside->getUID(), 0, g2->getUID(), 0}, true);
    std::unique_ptr<TestModule> outside(makeFollower(*shared));
    TestModule end;
    end.pins(SignalSample, 3, 0);
    end.init(&context, &dsp);
    test::connectSample(*g1, 0, end, 0);
    test::connectSample(*g2, 0, end, 1);
    test::connectSample(*outside, 0, end, 2);
    g1->setThreaded(true);
    g2->setThreaded(true);

    BlockRunner runner(2);
    runner.publish({g1.get(), g2.get(), outside.get(), &end});
    std::vector<SyncSource*> registered;
    context.syncSources.getSources(registered);
    auto runBlocks = [&](int from, int to) {
        for (int b = from; b < to; ++b) {
            const uint64_t stamp = uint64_t(b) * 64;
            runner.connectSources(registered, stamp);
            runner.runBlock(stamp);
            if (runner.overloads())
                return;
            // The record of this block: the routine ran before the followers.
            ASSERT_EQ(innerFollower->getSampleOutputBuffer(0)[63], Sample(b + 1)) << "block " << b;
            ASSERT_EQ(sharedInside->getSampleOutputBuffer(0)[63], Sample(b + 1)) << "block " << b;
            ASSERT_EQ(outside->getSampleOutputBuffer(0)[63], Sample(b + 1)) << "block " << b;
        }
    };
    ASSERT_NO_FATAL_FAILURE(runBlocks(0, 300));
    ASSERT_EQ(runner.overloads(), 0u);
    const BlockSchedule& schedule = *runner.current();
    ASSERT_EQ(schedule.workerItemCount(), 2u);
    const uint32_t first = &schedule.workerItem(0)->module == g1.get() ? 0 : 1;
    EXPECT_EQ(schedule.itemSources(first), std::vector<SyncSource*>{inner});
    EXPECT_EQ(schedule.itemSources(1 - first), std::vector<SyncSource*>{alone});
    EXPECT_EQ(inner->routines.load(), 300);
    EXPECT_EQ(inner->routinesWithin.load(), 300);
    EXPECT_EQ(alone->routinesWithin.load(), 300);
    EXPECT_EQ(shared->routines.load(), 300);
    EXPECT_EQ(shared->routinesWithin.load(), 0);

    // A new schedule between blocks: the block that takes it over runs each
    // source once, placed by that schedule.
    runner.publish({g1.get(), g2.get(), outside.get(), &end});
    ASSERT_NO_FATAL_FAILURE(runBlocks(300, 310));
    EXPECT_EQ(inner->routinesWithin.load(), 310);
    EXPECT_EQ(alone->routinesWithin.load(), 310);

    // A follower outside joins without a new schedule: back to the pass.
    TestModule late;
    late.pins(SignalSample, 0, 1);
    late.init(&context, &dsp);
    follow(late, *alone);
    ASSERT_NO_FATAL_FAILURE(runBlocks(310, 400));
    ASSERT_EQ(runner.overloads(), 0u);
    EXPECT_EQ(alone->routines.load(), 400);
    EXPECT_EQ(alone->routinesWithin.load(), 310);
    EXPECT_EQ(inner->routines.load(), 400);
    EXPECT_EQ(inner->routinesWithin.load(), 400);
    late.setSyncSource(nullptr);
    g1->setThreaded(false);
    g2->setThreaded(false);
}

// However many sources a schedule leaves to its items, the driver's pass
// finds each of them, and one it holds no entry for still runs there.
TEST_F(BlockRunnerWorkers, EveryOfManySourcesInAGroupRunsInTheGroupsWork)
{
    dsp.offline = 1;
    NodletGroup group(nullptr);
    group.init(&context, &dsp);
    group.setChannels(0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    std::vector<CountingSource*> inside;
    for (int k = 0; k < 40; ++k) {
        auto* s = new CountingSource();
        s->init(&context, &dsp);
        context.syncSources.addSource(s);
        s->within = &group;
        group.addNodlet(s);
        inside.push_back(s);
    }
    CountingSource outside;
    outside.init(&context, &dsp);
    context.syncSources.addSource(&outside);
    TestModule end;
    end.pins(SignalSample, 1, 0);
    end.init(&context, &dsp);
    test::connectSample(group, 0, end, 0);
    group.setThreaded(true);
    BlockRunner runner(2);
    runner.publish({&group, &outside, &end});
    std::vector<SyncSource*> registered;
    context.syncSources.getSources(registered);
    for (int b = 0; b < 20; ++b) {
        runner.connectSources(registered, uint64_t(b) * 64);
        runner.runBlock(uint64_t(b) * 64);
    }
    ASSERT_EQ(runner.overloads(), 0u);
    for (CountingSource* s : inside)
        EXPECT_EQ(s->routinesWithin.load(), 20);
    EXPECT_EQ(outside.routines.load(), 20);
    group.setThreaded(false);
}

} // namespace
} // namespace tarvik
