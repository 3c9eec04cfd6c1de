/*
 * Checks how a pool places DSP modules on worker threads, tracks their load, handles a module that
 * throws, and yields the same samples as evaluation on one thread. The pool is reached through a
 * static instance(), so the fixture destroys it after each test and the next one starts by calling
 * createWorkers. Tests that run audio wake the workers with a stamp and then poll passCount,
 * because the passes finish on other threads.
 */
#include "model/context/DSPInfo.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/ProcessingThread.h"
#include "engine/workers/WorkerThread.h"
#include "support/LogCapture.h"
#include "platform/hosttime/PHostTime.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <memory>
#include <vector>

namespace tarvik {
namespace {

using test::FakeNodletContext;
using test::HeavySource;
using test::LogCapture;
using test::SumNodlet;

// Polls about once a millisecond, so the real limit is at least ms milliseconds and grows with
// sleep overhead. The condition is tested before the first sleep, so one that already holds costs
// no wait.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    for (int i = 0; i < ms; ++i) {
        if (done())
            return true;
        PmilliSleep(1);
    }
    // One last test after the final sleep; with ms at 0 it is the only one.
    return done();
}

class PoolTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so context and dsp outlive the pool's
        // threads as long as the wait below succeeds.
        DSPWorkerThreadPool::destroy();
        EXPECT_TRUE(waitUntil([] { return ProcessingThread::liveCount() == 0; }));
    }
    // The caller owns the module, which points at the fixture's context and dsp and so must not
    // outlive the fixture.
    std::unique_ptr<HeavySource> source(const char* name, int passes = 1)
    {
        auto m = std::make_unique<HeavySource>(1.0 + sources.size(), passes);
        m->setInstanceName(name);
        m->init(&context, &dsp);
        return m;
    }
    std::vector<std::unique_ptr<HeavySource>> sources;
    // Declared ahead of context, which takes its address. Its 64 matches the block length that
    // render() copies and steps by.
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};
};

TEST(DSPWorkerCountTest, OneFewerThanProcessorsAtMostFifteenNoneOnOne)
{
    // One less than the processor count, held between 0 and 15: 0 would give -1 and becomes 0, 20
    // would give 19 and becomes 15.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 3}, {8, 7}, {16, 15}, {20, 15}};
    for (auto [processors, workers] : cases)
        EXPECT_EQ(DSPWorkerThreadPool::workerCountForProcessors(processors), workers) << processors;
}

TEST_F(PoolTest, WithoutWorkersNothingIsAssignedButTheWorkUnitThreadExists)
{
    LogCapture log;
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(0);
    EXPECT_EQ(pool->workerCount(), 0);
    ASSERT_NE(pool->getWorkerThread(), nullptr);
    // The extra thread takes the index after the last worker: 0 with no workers, 3 when workers 0
    // to 2 exist.
    EXPECT_EQ(pool->getWorkerThread()->getIndex(), 0);

    auto a = source("A");
    EXPECT_EQ(pool->assignWorker(a.get(), -1), -1);
    EXPECT_TRUE(log.contains("assignWorker -1 case nothing done!"));
    EXPECT_TRUE(log.contains("could not assign A to -1"));
    EXPECT_FALSE(a->isWorkerOwned());
}

TEST_F(PoolTest, AssignmentRulesRemovalAndSavedAssignments)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(3);
    EXPECT_EQ(pool->getWorkerThread()->getIndex(), 3);
    auto a = source("A"), b = source("B"), c = source("C"), d = source("D");

    // A worker that does not exist counts as "any": the first idle one.
    EXPECT_EQ(pool->assignWorker(a.get(), 5), 0);
    EXPECT_EQ(pool->assignWorker(b.get(), 1), 1);
    EXPECT_EQ(pool->assignWorker(c.get(), -1), 2);
    // All busy: the heaviest weight, lowest index on ties.
    EXPECT_EQ(pool->assignWorker(d.get(), -1), 0);
    EXPECT_TRUE(a->isWorkerOwned());
    EXPECT_EQ(c->getWorkerIndex(), 2);

    std::map<std::string, int32_t> saved;
    saved[d->getUID()] = 9;  // an entry already there stays
    // D sits on worker 0, yet its entry keeps the 9; only A, B and C are added.
    pool->saveAssignments(saved);
    EXPECT_EQ(saved, (std::map<std::string, int32_t>{
                         {a->getUID(), 0}, {b->getUID(), 1}, {c->getUID(), 2}, {d->getUID(), 9}}));

    // Removal from the wrong worker does nothing; removing the last module
    // makes the worker idle with its loads at 0.
    DSPWorkerThread* w1 = pool->getWorker(1);
    w1->recordLoad(1000);
    pool->removeFromWorker(0, b.get());
    EXPECT_TRUE(b->isWorkerOwned());
    pool->removeFromWorker(1, b.get());
    EXPECT_FALSE(b->isWorkerOwned());
    EXPECT_EQ(b->getWorkerIndex(), -1);
    EXPECT_FALSE(w1->isActive());
    EXPECT_EQ(w1->getAverageLoad(), 0.0);

    // A module deleted from its group leaves the list; the worker stays
    // active.
    DSPWorkerThread* w2 = pool->getWorker(2);
    w2->groupChanged({NodletGroupEvent::ChildRemoved, c.get(), nullptr});
    EXPECT_TRUE(w2->getModules().empty());
    EXPECT_TRUE(w2->isActive());
    // Worker 2 has no modules but still counts as active, so worker 1 is the only idle one and
    // gets B.
    EXPECT_EQ(pool->assignWorker(b.get(), -1), 1);
}

TEST_F(PoolTest, LoadFactorAndSmoothing)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(1);
    DSPWorkerThread* w = pool->getWorker(0);
    pool->prepare(1, 44100.0, 512.0);
    // Blocks per nanosecond: a pass time in nanoseconds times this factor is the share of the
    // block used.
    EXPECT_DOUBLE_EQ(w->getLoadFactor(), 44100.0 / (1e9 * 512.0));
    w->recordLoad(5'800'000);  // 5.8 ms of an 11.6 ms block
    EXPECT_NEAR(w->getCurrentLoad(), 0.4996, 1e-3);
    // The average starts at 0, so one reading leaves just its weight times the load, about 0.025.
    // The comparison allows only 4 ULPs, so the trailing digits of the literal matter.
    EXPECT_DOUBLE_EQ(w->getAverageLoad(), 0.04999000000000009 * w->getCurrentLoad());

    float loads[4];
    size_t count = 0;
    // The result reports overload, not success: a load near 0.50 gives false, while 12 ms of an
    // 11.6 ms block, about 1.03, gives true below. The count is filled in either way.
    EXPECT_FALSE(pool->readLoads(loads, 4, count));
    EXPECT_EQ(count, 1u);
    w->recordLoad(12'000'000);  // longer than a block
    EXPECT_TRUE(pool->readLoads(loads, 4, count));
}

// Drives blocks as the audio callback does, except that it waits for the
// workers' passes before pulling, so the comparison sees whole blocks.
std::vector<Sample> render(DSPWorkerThreadPool* pool, SumNodlet& sum, int blocks, uint64_t firstStamp)
{
    std::vector<Sample> out;
    // Collected once, so assignments must not change while blocks are rendered. With a null pool
    // the list stays empty and the sum does all the work on the calling thread.
    std::vector<DSPWorkerThread*> active;
    for (int i = 0; pool && i < pool->workerCount(); ++i)
        if (pool->getWorker(i)->isActive())
            active.push_back(pool->getWorker(i));
    for (int b = 0; b < blocks; ++b) {
        uint64_t stamp = firstStamp + uint64_t(b) * 64;
        // Counts are read before waking; read afterwards, a quick pass could already be included
        // and the wait would run to its timeout.
        std::vector<uint64_t> before;
        for (DSPWorkerThread* w : active)
            before.push_back(w->passCount());
        if (pool)
            pool->wakeWorkers(stamp);
        for (size_t i = 0; i < active.size(); ++i) {
            DSPWorkerThread* w = active[i];
            EXPECT_TRUE(waitUntil([&] { return w->passCount() > before[i]; }));
        }
        sum.evaluateForStamp(stamp);
        out.insert(out.end(), sum.output(), sum.output() + 64);
    }
    return out;
}

TEST_F(PoolTest, ModulesOnWorkersGiveTheSameOutputAsOnOneThread)
{
    // Builds a separate but identical graph for each run, so state left by the first cannot affect
    // the second.
    auto build = [&](std::vector<std::unique_ptr<HeavySource>>& srcs, std::unique_ptr<SumNodlet>& sum) {
        sum = std::make_unique<SumNodlet>(4);
        sum->init(&context, &dsp);
        for (int i = 0; i < 4; ++i) {
            srcs.push_back(std::make_unique<HeavySource>(1.0 + i, 16));
            srcs.back()->init(&context, &dsp);
            test::connectSample(*srcs.back(), 0, *sum, i);
        }
    };
    std::vector<std::unique_ptr<HeavySource>> plainSources, workerSources;
    std::unique_ptr<SumNodlet> plainSum, workerSum;
    build(plainSources, plainSum);
    build(workerSources, workerSum);

    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(3);
    // Four modules on three workers, so at least one worker has to run two in a pass.
    for (auto& s : workerSources)
        ASSERT_GE(pool->assignWorker(s.get(), -1), 0);

    std::vector<Sample> expected = render(nullptr, *plainSum, 50, 1000);
    std::vector<Sample> actual = render(pool, *workerSum, 50, 1000);
    EXPECT_EQ(actual, expected);
    // Guards against both runs matching only because they are silent.
    EXPECT_NE(expected.back(), Sample(0));

    // The modules are locals and are destroyed before TearDown stops the threads, so they are
    // taken off the workers first.
    for (auto& s : workerSources)
        pool->removeFromWorker(s->getWorkerIndex(), s.get());
}

TEST_F(PoolTest, AThrowingModuleEndsThePassAndIsReportedOnce)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(1);
    test::TestModule module;
    module.pins(SignalSample, 0, 1);
    module.onProcess = [](test::TestModule&) { throw std::runtime_error("bad block"); };
    module.init(&context, &dsp);
    ASSERT_EQ(pool->assignWorker(&module, 0), 0);
    DSPWorkerThread* worker = pool->getWorker(0);
    // The pass count must rise for both stamps, which shows that the thread outlives the
    // exception. After two passes the context still holds a single report.
    for (uint64_t stamp : {64u, 128u}) {
        uint64_t passes = worker->passCount();
        pool->wakeWorkers(stamp);
        ASSERT_TRUE(waitUntil([&] { return worker->passCount() > passes; }));
    }
    EXPECT_TRUE(worker->hasCrashed());
    EXPECT_EQ(context.kinds(), (std::vector<unsigned>{2}));
    pool->clearCrashFlags();
    EXPECT_FALSE(worker->hasCrashed());
    pool->removeFromWorker(0, &module);
}

} // namespace
} // namespace tarvik
