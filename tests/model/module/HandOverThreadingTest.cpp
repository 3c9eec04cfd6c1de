#include "model/module/params/ParameterPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// Runs in the thread-sanitizer tree too (file name *ThreadingTest.cpp).
namespace tarvik::test {
namespace {

// Remembers whether any table was freed off the publishing thread.
struct Table {
    static inline std::atomic<bool> freedOnOtherThread{false};
    static inline std::thread::id owner;

    explicit Table(int v) : value(v) {}
    ~Table()
    {
        if (std::this_thread::get_id() != owner)
            freedOnOtherThread = true;
    }
    int value;
    int checksum = value * 3;
};

// One thread publishes new tables as fast as it can while another acquires
// one per "block" and reads it whole: every table read is complete, and no
// table is ever freed on the processing thread.
TEST(HandOver, TablesCrossThreadsWithoutLocksOrFreesOnTheProcessingThread)
{
    Table::owner = std::this_thread::get_id();
    Table::freedOnOtherThread = false;
    HandOver<Table> taps(std::make_unique<Table>(0));
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread processing([&] {
        int last = 0;
        while (!done.load()) {
            Table* t = taps.acquire();
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(t->checksum, t->value * 3);
            ASSERT_GE(t->value, last);
            last = t->value;
            ++blocks;
        }
    });
    for (int i = 1; i <= 2000; ++i) {
        taps.publish(std::make_unique<Table>(i));
        if (i % 7 == 0)
            taps.collect();
    }
    while (blocks.load() < 100)
        std::this_thread::yield();
    done = true;
    processing.join();
    EXPECT_FALSE(Table::freedOnOtherThread);
}

} // namespace
} // namespace tarvik::test
