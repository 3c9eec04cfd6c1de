#include "model/module/ParameterPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace tarvik::test {
namespace {

// Counts live objects and remembers on which thread each was freed.
struct Table {
    static inline std::atomic<int> alive{0};
    static inline std::atomic<bool> freedOnOtherThread{false};
    static inline std::thread::id owner;

    explicit Table(int v) : value(v) { ++alive; }
    ~Table()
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
    EXPECT_EQ(flags.take(), 5u);
    EXPECT_FALSE(flags.pending());
}

TEST(HandOver, ProcessingSwitchesAtAcquireAndTheGuiFreesTheOldObject)
{
    Table::owner = std::this_thread::get_id();
    Table::alive = 0;
    {
        HandOver<Table> taps;
        EXPECT_EQ(taps.acquire(), nullptr);
        taps.publish(std::make_unique<Table>(1));
        EXPECT_EQ(taps.current(), nullptr);  // not before the next block
        ASSERT_NE(taps.acquire(), nullptr);
        EXPECT_EQ(taps.current()->value, 1);

        taps.publish(std::make_unique<Table>(2));
        EXPECT_EQ(taps.acquire()->value, 2);
        EXPECT_EQ(Table::alive, 2);  // 1 waits for the GUI thread
        EXPECT_FALSE(Table::freedOnOtherThread);
        taps.collect();
        EXPECT_EQ(Table::alive, 1);
        // An offer replaced before any block took it is freed at once.
        taps.publish(std::make_unique<Table>(3));
        taps.publish(std::make_unique<Table>(4));
        EXPECT_EQ(Table::alive, 2);
        EXPECT_EQ(taps.acquire()->value, 4);
        EXPECT_EQ(taps.acquire()->value, 4);
    }
    EXPECT_EQ(Table::alive, 0);
}

TEST(HandOver, SettleMakesTheNewestCurrentWhileNoBlockRuns)
{
    Table::owner = std::this_thread::get_id();
    Table::alive = 0;
    HandOver<Table> taps(std::make_unique<Table>(1));
    taps.publish(std::make_unique<Table>(2));
    taps.settle();
    EXPECT_EQ(taps.current()->value, 2);
    EXPECT_EQ(Table::alive, 1);
}

} // namespace
} // namespace tarvik::test
