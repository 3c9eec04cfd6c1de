#include "model/context/Clock.h"
#include "model/context/FFTSync.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tarvik {
namespace {

struct Tick {
    std::string who;
    uint64_t stamp;
    int pre;
    bool operator==(const Tick&) const = default;
};

struct Recorder : ClockListener, FFTSyncListener {
    Recorder(std::string n, std::vector<Tick>& l) : name(std::move(n)), log(l) {}
    void clockTick(uint64_t stamp, int pre) override
    {
        log.push_back({name, stamp, pre});
        if (throws)
            throw std::runtime_error("tick");
    }
    void fftTick(uint64_t stamp) override { log.push_back({name, stamp, -1}); }
    std::string name;
    std::vector<Tick>& log;
    bool throws = false;
};

TEST(Clock, TicksInOrderAddedWithPassFlag)
{
    std::vector<Tick> log;
    Recorder a("A", log), b("B", log), c("C", log);
    Clock clock;
    clock.addPreClockListener(&a);
    clock.addPreClockListener(&b);
    clock.addPreClockListener(&c);
    clock.addPostClockListener(&b);
    clock.addPostClockListener(nullptr);

    clock.preClock(512);
    clock.postClock(512);
    EXPECT_EQ(log, (std::vector<Tick>{{"A", 512, 1}, {"B", 512, 1}, {"C", 512, 1}, {"B", 512, 0}}));

    log.clear();
    EXPECT_TRUE(clock.removePreClockListener(&b));
    clock.preClock(768);
    EXPECT_EQ(log, (std::vector<Tick>{{"A", 768, 1}, {"C", 768, 1}}));
}

TEST(Clock, DuplicatesAndRemoval)
{
    std::vector<Tick> log;
    Recorder a("A", log), other("X", log);
    Clock clock;
    clock.addPostClockListener(&a);
    clock.addPostClockListener(&a);
    clock.postClock(0);
    EXPECT_EQ(log.size(), 2u);

    EXPECT_TRUE(clock.removePostClockListener(&a));
    EXPECT_FALSE(clock.removePostClockListener(&other));
    EXPECT_FALSE(clock.removePostClockListener(nullptr));
    EXPECT_FALSE(clock.removePreClockListener(&a));
    log.clear();
    clock.postClock(64);
    EXPECT_EQ(log, (std::vector<Tick>{{"A", 64, 0}}));
}

TEST(Clock, ThrowingListenerReleasesTheLock)
{
    std::vector<Tick> log;
    Recorder bad("bad", log), good("good", log);
    bad.throws = true;
    Clock clock;
    clock.addPreClockListener(&bad);
    clock.addPreClockListener(&good);
    EXPECT_THROW(clock.preClock(1), std::runtime_error);
    // The list is usable again: a change after the failed pass does not hang.
    EXPECT_TRUE(clock.removePreClockListener(&bad));
    clock.preClock(2);
    EXPECT_EQ(log.back(), (Tick{"good", 2, 1}));
}

TEST(FFTSync, PeriodIsBlocksPerHop)
{
    struct Case { uint32_t fft, overlap, block; int32_t period; } cases[] = {
        {2048, 4, 64, 8}, {512, 2, 512, 1}, {512, 2, 256, 1}, {4096, 2, 256, 8},
        {1024, 1, 256, 4}, {1024, 4, 100, 3}, {512, 8, 4096, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(FFTSync(c.fft, c.overlap, c.block).period(), c.period) << c.fft << "/" << c.overlap << "/" << c.block;
}

TEST(FFTSync, TicksListenersOnEveryHop)
{
    std::vector<Tick> log;
    Recorder a("A", log), b("B", log);
    FFTSync sync(2048, 4, 64);   // period 8
    sync.addListener(&a);
    sync.addListener(&b);
    Clock clock;
    clock.addPostClockListener(&sync);
    for (uint64_t block = 0; block < 16; ++block)
        clock.postClock(block * 64);
    EXPECT_EQ(log, (std::vector<Tick>{{"A", 7 * 64, -1}, {"B", 7 * 64, -1}, {"A", 15 * 64, -1}, {"B", 15 * 64, -1}}));

    EXPECT_TRUE(sync.removeListener(&a));
    EXPECT_FALSE(sync.removeListener(&a));
    log.clear();
    FFTSync everyBlock(512, 2, 512);
    everyBlock.addListener(&b);
    everyBlock.clockTick(10, 0);
    everyBlock.clockTick(11, 1);
    EXPECT_EQ(log, (std::vector<Tick>{{"B", 10, -1}, {"B", 11, -1}}));
}

} // namespace
} // namespace tarvik
