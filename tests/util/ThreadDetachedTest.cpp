/*
 * Follows a thread object that deletes itself: after start(), the new thread runs Entry(), then
 * afterEntry(), then the destructor. Since the object is gone by the time a test can look, Probe
 * writes what it saw into a Record that the test owns, and its destructor releases done. A test
 * therefore waits for done before reading the record, and uses the probe after start() only while
 * the gate holds its thread back.
 */
#include "util/threads/Semaphore.h"
#include "util/threads/ThreadDetached.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvik {
namespace {

TEST(ThreadDetached, PriorityIsAPercentageOfThePolicyRange)
{
    // The share of the range is rounded down and added to the minimum: 60% of 15..47 is 19.2, so
    // 15 + 19 = 34. Percentages outside 0 to 100 are held to the nearer end, as -5 and 250 show.
    struct Case {
        int minimum, maximum, percentage, priority;
    } cases[] = {
        {15, 47, 0, 15}, {15, 47, 50, 31}, {15, 47, 60, 34}, {15, 47, 80, 40},
        {15, 47, 100, 47}, {1, 99, 0, 1}, {1, 99, 100, 99}, {1, 99, 80, 79},
        {1, 99, -5, 1}, {1, 99, 250, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreadDetached::priorityInRange(c.minimum, c.maximum, c.percentage), c.priority)
            << c.minimum << ".." << c.maximum << " at " << c.percentage << "%";
}

// What a thread saw of its own life, handed to the test when the object dies.
struct Record {
    // The gate starts closed, and its maximum of 0 means no bound.
    Semaphore gate{"gate", 0, 0};
    Semaphore done{"done", 0, 1};
    std::vector<std::string> events;  // written by the thread before done
    std::vector<pthread_t> threads;
    int policy = -1;
    int priority = -1;
};

// Takes no lock around the record: one thread writes it, and releasing done hands it over to the
// test.
class Probe : public ThreadDetached {
public:
    Probe(Record& record, bool waitAtGate = false, bool throwInEntry = false)
        : record_(record), waitAtGate_(waitAtGate), throwInEntry_(throwInEntry)
    {
    }
    ~Probe() override
    {
        // Must come before the release, since from then on the test may read the record or let it
        // go out of scope.
        note("destroyed");
        record_.done.release();
    }

protected:
    void* Entry() override
    {
        note("Entry");
        sched_param param{};
        // Asked from inside the thread, so the record holds what the system granted and not what
        // was requested.
        pthread_getschedparam(pthread_self(), &record_.policy, &param);
        record_.priority = param.sched_priority;
        if (waitAtGate_)
            record_.gate.acquire();
        // Thrown after the policy has been noted, so that part of the record is filled in this
        // case too.
        if (throwInEntry_)
            throw std::runtime_error("boom");
        return nullptr;
    }
    void afterEntry() override { note("afterEntry"); }

private:
    void note(const char* event)
    {
        record_.events.push_back(event);
        record_.threads.push_back(pthread_self());
    }

    Record& record_;
    bool waitAtGate_;
    bool throwInEntry_;
};

TEST(ThreadDetached, RunsEntryThenAfterEntryThenDeletesItselfOnItsThread)
{
    Record record;
    // Allocated with new and never deleted here, because the object frees itself at the end of its
    // thread.
    auto* probe = new Probe(record);
    probe->setPriority(80);
    probe->start();
    ASSERT_TRUE(record.done.timedAcquire(10000));
    EXPECT_EQ(record.events, (std::vector<std::string>{"Entry", "afterEntry", "destroyed"}));
    for (pthread_t t : record.threads) {
        EXPECT_TRUE(pthread_equal(t, record.threads[0]));
        EXPECT_FALSE(pthread_equal(t, pthread_self()));
    }
    // A priority alone does not make the thread real-time; that takes setRealTime().
    EXPECT_EQ(record.policy, SCHED_OTHER);
}

TEST(ThreadDetached, SecondStartDoesNothing)
{
    Record record;
    auto* probe = new Probe(record, true);
    EXPECT_FALSE(probe->isStarted());
    probe->start();
    EXPECT_TRUE(probe->isStarted());
    probe->start(); // the thread still waits at the gate, so the object lives
    record.gate.release();
    ASSERT_TRUE(record.done.timedAcquire(10000));
    // A second thread would have left a second "Entry" in the list.
    EXPECT_EQ(record.events, (std::vector<std::string>{"Entry", "afterEntry", "destroyed"}));
}

TEST(ThreadDetached, ExceptionIsCaughtAtTheThreadsEdge)
{
    test::LogCapture log;
    Record record;
    (new Probe(record, false, true))->start();
    ASSERT_TRUE(record.done.timedAcquire(10000));
    // The exception skips neither afterEntry() nor the deletion.
    EXPECT_EQ(record.events, (std::vector<std::string>{"Entry", "afterEntry", "destroyed"}));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("boom"), std::string::npos);
}

// Without real-time rights the thread still runs, as a normal one, and says so.
TEST(ThreadDetached, RealTimeThreadRunsRoundRobinOrFallsBack)
{
    test::LogCapture log;
    Record record;
    auto* probe = new Probe(record);
    probe->setPriority(60);
    probe->setRealTime(true);
    probe->start();
    ASSERT_TRUE(record.done.timedAcquire(10000));
    EXPECT_TRUE(log.errors().empty());
    // Whether the request is granted depends on the rights of the machine running the test, so
    // either outcome passes if the log agrees with it.
    if (record.policy == SCHED_RR) {
        EXPECT_EQ(record.priority, ThreadDetached::priorityInRange(sched_get_priority_min(SCHED_RR),
                                                                   sched_get_priority_max(SCHED_RR), 60));
        EXPECT_TRUE(log.infos().empty());
    } else {
        EXPECT_EQ(record.policy, SCHED_OTHER);
        EXPECT_EQ(log.infos().size(), 1u);
    }
}

// Capabilities are per thread: a helper thread gives up the right to raise
// scheduling and starts the real-time thread from there.
TEST(ThreadDetached, RefusedRealTimeRequestStartsANormalThreadWithOneLine)
{
    // A high enough limit allows real-time priorities even without the capability, so giving that
    // up would cause no refusal to test.
    rlimit limit{};
    getrlimit(RLIMIT_RTPRIO, &limit);
    if (limit.rlim_cur >= rlim_t(sched_get_priority_min(SCHED_RR)))
        GTEST_SKIP() << "real-time priorities are allowed without privileges here";
    test::LogCapture log;
    Record record;
    auto* probe = new Probe(record);
    probe->setRealTime(true);
    std::thread([probe] {
        // Process id 0 means the calling thread. This version spreads the capabilities over two
        // elements of 32 bits; CAP_SYS_NICE lies in the first.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) == 0) {
            data[0].effective &= ~(1u << CAP_SYS_NICE);
            syscall(SYS_capset, &header, data);
        }
        // Started from here because a new thread inherits the capabilities of the one creating it.
        // The test's own thread keeps its rights.
        probe->start();
    }).join();
    ASSERT_TRUE(record.done.timedAcquire(10000));
    EXPECT_EQ(record.policy, SCHED_OTHER);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(log.infos(), std::vector<std::string>{"real-time scheduling refused, starting a normal thread"});
}

} // namespace
} // namespace tarvik
