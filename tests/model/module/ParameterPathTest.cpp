/*
 * Checks how parameter changes pass from the GUI to processing: marks gather as bits until taken,
 * and a new object waits until acquire makes it current, while the replaced one is kept for
 * collect. Both roles are played by the test thread, so the order of calls stands for the order of
 * threads.
 */
#include "model/module/params/ParameterPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace tarvik::test {
namespace {

// Counts live objects and remembers on which thread each was freed.
struct PathTable {
    static inline std::atomic<int> alive{0};
    static inline std::atomic<bool> freedOnOtherThread{false};
    // Must be set before the first object dies, because a default id matches no running thread.
    static inline std::thread::id owner;

    explicit PathTable(int v) : value(v) { ++alive; }
    ~PathTable()
    {
        --alive;
        if (std::this_thread::get_id() != owner)
            freedOnOtherThread = true;
    }
    int value;
    int checksum = value * 3;
};

TEST(ChangeFlags, MarksGatherUntilTakenAndStartAllSet)
{
    ChangeFlags flags;
    EXPECT_EQ(flags.take(), ChangeFlags::kAll);  // the first block builds everything
    EXPECT_EQ(flags.take(), 0u);
    flags.mark(1);
    flags.mark(4);
    EXPECT_TRUE(flags.pending());
    // 1 and 4 combine to 5, and taking clears both.
    EXPECT_EQ(flags.take(), 5u);
    EXPECT_FALSE(flags.pending());
}

TEST(HandOver, ProcessingSwitchesAtAcquireAndTheGuiFreesTheOldObject)
{
    PathTable::owner = std::this_thread::get_id();
    PathTable::alive = 0;
    {
        HandOver<PathTable> taps;
        EXPECT_EQ(taps.acquire(), nullptr);
        taps.publish(std::make_unique<PathTable>(1));
        EXPECT_EQ(taps.current(), nullptr);  // not before the next block
        ASSERT_NE(taps.acquire(), nullptr);
        EXPECT_EQ(taps.current()->value, 1);

        taps.publish(std::make_unique<PathTable>(2));
        EXPECT_EQ(taps.acquire()->value, 2);
        EXPECT_EQ(PathTable::alive, 2);  // 1 waits for the GUI thread
        EXPECT_FALSE(PathTable::freedOnOtherThread);
        taps.collect();
        EXPECT_EQ(PathTable::alive, 1);
        // An offer replaced before any block took it is freed at once.
        taps.publish(std::make_unique<PathTable>(3));
        taps.publish(std::make_unique<PathTable>(4));
        // Object 2 is still current and 4 is waiting; 3 is gone.
        EXPECT_EQ(PathTable::alive, 2);
        EXPECT_EQ(taps.acquire()->value, 4);
        // With no new offer, acquire keeps the current object.
        EXPECT_EQ(taps.acquire()->value, 4);
    }
    EXPECT_EQ(PathTable::alive, 0);
}

TEST(HandOver, SettleMakesTheNewestCurrentWhileNoBlockRuns)
{
    PathTable::owner = std::this_thread::get_id();
    PathTable::alive = 0;
    HandOver<PathTable> taps(std::make_unique<PathTable>(1));
    taps.publish(std::make_unique<PathTable>(2));
    // Takes the offer without an acquire and frees object 1 as well, leaving one alive.
    taps.settle();
    EXPECT_EQ(taps.current()->value, 2);
    EXPECT_EQ(PathTable::alive, 1);
}

} // namespace
} // namespace tarvik::test
