/*
 * Exercises Condition's waits, signals and broadcasts with real threads, and the log lines its
 * failures leave. The waiting tests follow one protocol: a flag is changed and read only under the
 * condition's mutex, and the waiter tests it in a loop around the wait. Timed waits and semaphores
 * with limits keep most lost wake-ups from hanging the run. LogCapture shows that time-outs and
 * normal wake-ups log no error, while a broken condition logs one per call.
 */
#include "util/threads/Condition.h"
#include "util/threads/Semaphore.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(Condition, TimedWaitsTimeOutSilentlyAndNotEarly)
{
    test::LogCapture log;
    Condition condition("StreamerWake");
    ASSERT_TRUE(condition.lock());
    EXPECT_FALSE(condition.timedWait(0));
    EXPECT_FALSE(condition.timedWaitNanos(5000));
    auto start = Clock::now();
    EXPECT_FALSE(condition.timedWait(30));
    // Only the lower bound is checked, since a busy machine may wake the thread much later.
    EXPECT_GE(Clock::now() - start, milliseconds(30));
    // The mutex is held again after a time-out.
    std::thread([&] { EXPECT_FALSE(condition.tryLock()); }).join();
    EXPECT_TRUE(condition.unlock());
    EXPECT_TRUE(log.errors().empty());
}

// The waiter holds the mutex until it waits, so the signal can only come
// while it waits; the long nanosecond wait checks the deadline arithmetic.
TEST(Condition, SignalWakesATimedWaiter)
{
    struct Case {
        const char* name;
        // True means woken, false timed out or failed. 999999999 ns is one short of a second, so
        // added to almost any clock time it carries into the seconds: 0.5 s becomes 1.499999999 s.
        std::function<bool(Condition&)> wait;
    } cases[] = {
        {"wait", [](Condition& c) { return c.wait(); }},
        {"timedWait", [](Condition& c) { return c.timedWait(10000); }},
        {"timedWaitNanos", [](Condition& c) { return c.timedWaitNanos(999999999u); }},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        Condition condition("WT");
        bool ready = false;
        ASSERT_TRUE(condition.lock());
        std::thread signaller([&] {
            condition.lock();
            ready = true;
            condition.signal();
            condition.unlock();
        });
        bool woken = true;
        // A wait may return without a signal, so the flag decides; a false result ends the loop
        // and fails the checks below.
        while (!ready && woken)
            woken = c.wait(condition);
        // Must come before the join: after a time-out the signaller may still need the mutex to
        // finish.
        condition.unlock();
        signaller.join();
        EXPECT_TRUE(ready) << c.name;
        EXPECT_TRUE(woken) << c.name;
        EXPECT_TRUE(log.errors().empty()) << c.name;
    }
}

TEST(Condition, BroadcastWakesEveryWaiter)
{
    constexpr int kWaiters = 4;
    Condition condition("DSPWT");
    Semaphore arrived("arrived", 0, 0), left("left", 0, 0);
    bool go = false;
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&] {
            condition.lock();
            arrived.release();
            // Testing the flag first also covers a wake-up that comes before go is set.
            while (!go)
                condition.wait();
            condition.unlock();
            left.release();
        });
    for (int i = 0; i < kWaiters; ++i)
        ASSERT_TRUE(arrived.timedAcquire(10000));
    // Each waiter released the mutex only by waiting, so all of them wait now.
    condition.lock();
    go = true;
    condition.broadcast();
    condition.unlock();
    int woken = 0;
    // Stops at the first waiter that fails to report within 2 s, leaving woken short of kWaiters.
    while (woken < kWaiters && left.timedAcquire(2000))
        ++woken;
    EXPECT_EQ(woken, kWaiters);
    condition.broadcast(); // frees any waiter left behind, so the test fails instead of hanging
    for (auto& t : waiters)
        t.join();
}

// A condition whose variable could not be initialised.
struct BrokenCondition : Condition {
    BrokenCondition() : Condition("Wake")
    {
        // Only the condition variable goes; the mutex stays usable, so the test can still lock and
        // unlock it.
        pthread_cond_destroy(&condition_);
        conditionValid_ = false;
    }
};

TEST(Condition, FailuresAreLoggedWithTheLockName)
{
    test::LogCapture log;
    BrokenCondition condition;
    EXPECT_FALSE(condition.isConditionValid());
    const std::string code = std::to_string(EINVAL);
    struct Case {
        // Signal and broadcast give no result to check here, so their lambdas return false to fit
        // the shared expectation.
        std::function<bool()> op;
        std::string line;
    } cases[] = {
        {[&] { return condition.wait(); }, "pthread_cond_wait failed with " + code + " for Wake"},
        {[&] { return condition.timedWait(10); },
         "pthread_cond_timedwait_relative_np failed with " + code + " for Wake"},
        {[&] { return condition.timedWaitNanos(10); },
         "pthread_cond_timedwait_relative_np failed with " + code + " for Wake"},
        {[&] { condition.signal(); return false; }, "pthread_cond_signal failed with " + code + " for Wake"},
        {[&] { condition.broadcast(); return false; },
         "pthread_cond_broadcast failed with " + code + " for Wake"},
    };
    ASSERT_TRUE(condition.lock());
    for (const Case& c : cases) {
        // Counting from here proves that each call adds exactly one error line, not merely that
        // the last line matches.
        size_t before = log.errors().size();
        EXPECT_FALSE(c.op()) << c.line;
        auto errors = log.errors();
        ASSERT_EQ(errors.size(), before + 1) << c.line;
        EXPECT_EQ(errors.back(), c.line);
    }
    EXPECT_TRUE(condition.unlock());
}

} // namespace
} // namespace tarvik
