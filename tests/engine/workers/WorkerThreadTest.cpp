#include "engine/workers/FlushDenormals.h"
#include "model/dsp/ProcessorFeatures.h"
#include "engine/workers/ThreadPolicy.h"
#include "engine/workers/WorkUnit.h"
#include "engine/workers/WorkerThread.h"
#include "support/LogCapture.h"
#include "platform/hosttime/PHostTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <sched.h>
#include <thread>

namespace tarvik {
namespace {

using test::LogCapture;

bool waitUntilTrue(const std::function<bool()>& done, int ms = 5000)
{
    for (int i = 0; i < ms; ++i) {
        if (done())
            return true;
        PmilliSleep(1);
    }
    return done();
}

struct CountingUnit : WorkUnit {
    void doWork() override
    {
        controlWord = FlushDenormals::currentControlWord();
        ThreadPolicy::readCallingThread(seenPolicy);
        if (gate) {
            entered = true;
            while (!release)
                std::this_thread::yield();
        }
        ++runs;
    }
    std::atomic<int> runs{0};
    std::atomic<uint32_t> controlWord{0};
    ThreadPolicy seenPolicy;
    bool gate = false;
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
};

class WorkerThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProcessorFeatures::set(ProcessorFeatures::detect());
        thread = new WorkerThread(3);
        thread->start();
    }
    void TearDown() override
    {
        int before = ProcessingThread::liveCount();
        thread->requestQuit();
        EXPECT_TRUE(waitUntilTrue([&] { return ProcessingThread::liveCount() == before - 1; }));
    }
    // One wake-up as the driver gives it at the end of a block.
    void runOnePass()
    {
        uint64_t passes = thread->passCount();
        if (thread->isActive())
            thread->requestPass();
        ASSERT_TRUE(waitUntilTrue([&] { return thread->passCount() > passes; }));
    }
    WorkerThread* thread = nullptr;
};

TEST_F(WorkerThreadTest, EachPostingRunsOnceWithDenormalsFlushed)
{
    CountingUnit a, b;
    EXPECT_FALSE(thread->isActive());
    thread->addWorkUnit(&a);
    thread->addWorkUnit(&b);
    thread->addWorkUnit(&a);
    EXPECT_TRUE(thread->isActive());
    runOnePass();
    EXPECT_EQ(a.runs, 2);
    EXPECT_EQ(b.runs, 1);

    // Nothing posted since: an empty pass, and the thread stays active
    // until the units are removed.
    runOnePass();
    EXPECT_EQ(a.runs, 2);
    EXPECT_TRUE(thread->isActive());
    if (ProcessorFeatures::current().hasSSE2) {
        EXPECT_EQ(a.controlWord & FlushDenormals::kBits, FlushDenormals::kBits);
    }

    // A unit removed before the pass is not called; removing from a list
    // that is then empty makes the thread idle.
    thread->addWorkUnit(&a);
    thread->addWorkUnit(&b);
    thread->removeWorkUnit(&a);
    EXPECT_TRUE(thread->isActive());
    runOnePass();
    EXPECT_EQ(a.runs, 2);
    EXPECT_EQ(b.runs, 2);
    thread->removeWorkUnit(&b);
    EXPECT_FALSE(thread->isActive());
}

TEST_F(WorkerThreadTest, RemovalWaitsForThePassThatTookTheUnit)
{
    CountingUnit unit;
    unit.gate = true;
    thread->addWorkUnit(&unit);
    thread->requestPass();
    ASSERT_TRUE(waitUntilTrue([&] { return unit.entered.load(); }));

    std::atomic<bool> removed{false};
    std::thread remover([&] {
        thread->removeWorkUnit(&unit);
        removed = true;
    });
    PmilliSleep(20);
    EXPECT_FALSE(removed);
    unit.release = true;
    remover.join();
    EXPECT_EQ(unit.runs, 1);
    EXPECT_FALSE(thread->isActive());
}

TEST_F(WorkerThreadTest, AWaitFreePostingIsRefusedWhenTheQueueWouldGrow)
{
    CountingUnit unit;
    int taken = 0;
    while (taken < 100 && thread->tryAddWorkUnit(&unit))
        ++taken;
    EXPECT_EQ(taken, 32) << "the reserved room, never more";
    EXPECT_TRUE(thread->isActive());
    runOnePass();
    EXPECT_EQ(unit.runs, 32);
    EXPECT_TRUE(thread->tryAddWorkUnit(&unit)) << "a pass empties the queue";
    thread->removeWorkUnit(&unit);
}

TEST_F(WorkerThreadTest, TakesOverARealTimePolicyOrLogsOnce)
{
    LogCapture log;
    CountingUnit unit;
    thread->setPolicy({SCHED_FIFO, 10});
    thread->setPolicy({SCHED_FIFO, 10});
    thread->addWorkUnit(&unit);
    runOnePass();
    int failures = 0;
    for (const auto& l : log.lines())
        if (l.text == "3 thread_policy_set failed")
            ++failures;
    if (unit.seenPolicy.policy == SCHED_FIFO) {
        EXPECT_EQ(unit.seenPolicy.priority, 10);
    } else {
        EXPECT_EQ(failures, 1);
    }
    thread->removeWorkUnit(&unit);
}

TEST(FlushDenormalsTest, SetsBitsInScopeAndRestores)
{
    ProcessorFeatures::set(ProcessorFeatures::detect());
    if (!ProcessorFeatures::current().hasSSE2)
        GTEST_SKIP() << "no SSE2";
    uint32_t before = FlushDenormals::currentControlWord();
    {
        FlushDenormals guard;
        EXPECT_EQ(FlushDenormals::currentControlWord() & 0x8040u, 0x8040u);
        volatile double tiny = 1e-310;
        volatile double product = tiny * 0.5;
        EXPECT_EQ(product, 0.0);
    }
    EXPECT_EQ(FlushDenormals::currentControlWord(), before);
}

} // namespace
} // namespace tarvik
