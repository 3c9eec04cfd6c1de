/*
 * Exercises the semaphore first from one thread, where its bound and its timeouts show directly,
 * then with threads that release units others wait for. The third constructor argument is the
 * bound. The threaded tests read the count only after joining their threads, when it can no longer
 * change.
 */
#include "util/threads/Semaphore.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(Semaphore, OneShotEventCannotAccumulate)
{
    Semaphore event("AudioDevice", 0, 1);
    EXPECT_FALSE(event.tryAcquire());
    EXPECT_TRUE(event.release());
    EXPECT_FALSE(event.release());
    EXPECT_EQ(event.getCount(), 1u);
    EXPECT_TRUE(event.tryAcquire());
    EXPECT_FALSE(event.tryAcquire());

    // A starting count above the maximum is cut down to it: 5 becomes 1, so the semaphore begins
    // full and refuses a release.
    Semaphore overfull("Overfull", 5, 1);
    EXPECT_EQ(overfull.getCount(), 1u);
    EXPECT_FALSE(overfull.release());
}

TEST(Semaphore, MaximumZeroMeansNoBound)
{
    Semaphore semaphore("Units", 3, 0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(semaphore.release());
    EXPECT_EQ(semaphore.getCount(), 1003u);
}

TEST(Semaphore, TimedAcquireTakesAnAvailableUnitOrTimesOutSilently)
{
    test::LogCapture log;
    Semaphore semaphore("SlaveDevice", 1, 1);
    // A timeout of 0 still takes a unit that is already there.
    EXPECT_TRUE(semaphore.timedAcquire(0));
    auto start = Clock::now();
    EXPECT_FALSE(semaphore.timedAcquire(30));
    EXPECT_GE(Clock::now() - start, milliseconds(30));
    EXPECT_EQ(semaphore.getCount(), 0u);
    EXPECT_TRUE(log.errors().empty());
}

TEST(Semaphore, WaitersAreReleasedByAnotherThread)
{
    Semaphore event("AudioDevice", 0, 1);
    std::thread poster([&] { event.release(); });
    // Passes whichever thread gets there first, as a release before the wait leaves its unit
    // behind.
    EXPECT_TRUE(event.timedAcquire(10000));
    poster.join();

    std::thread later([&] { event.release(); });
    EXPECT_TRUE(event.acquire());
    later.join();
    EXPECT_EQ(event.getCount(), 0u);
}

// Every unit released is taken exactly once, and the bound holds throughout.
TEST(Semaphore, ProducersAndConsumersBalance)
{
    constexpr int kThreads = 3, kUnits = 200;
    // With 600 units passing through a bound of 4, producers can meet a full semaphore, hence
    // their retry loop.
    Semaphore semaphore("Work", 0, 4);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kUnits; ++i)
                while (!semaphore.release())
                    std::this_thread::yield();
        });
        threads.emplace_back([&, t] {
            for (int i = 0; i < kUnits; ++i) {
                // One consumer blocks without limit and two use a timeout, so both kinds of wait
                // compete for the same units.
                if (t == 0)
                    ASSERT_TRUE(semaphore.acquire());
                else
                    ASSERT_TRUE(semaphore.timedAcquire(10000));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(semaphore.getCount(), 0u);
    EXPECT_FALSE(semaphore.tryAcquire());
}

} // namespace
} // namespace tarvik
