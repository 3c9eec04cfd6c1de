/*
 * Checks how NodletClock turns counted blocks and a followed transport position into the text it
 * displays. The fixture's tests tick the clock by hand, run the idle pass and then read the
 * parameters' strings. Elapsed time needs nothing but ticks, while musical time comes from the
 * record of a FakeSource that a test writes to. A last test does without the fixture and runs the
 * clock in a group behind a DSPAdapter.
 */
#include "modules/transport/NodletClock.h"

#include "engine/DSPAdapter.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSource.h"
#include "support/GroupTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

using tarvik::NodletClock;
using tarvik::SyncInfo;
using tarvik::test::ModuleBench;

namespace nodlet_clock_test {

// A transport stand-in whose record the test writes.
class FakeSource : public tarvik::SyncSource {
public:
    std::string getSourceUID() const override { return "UID_source"; }
};

class ClockModule : public ::testing::Test {
protected:
    ModuleBench bench{44100, 512};
    NodletClock& clock = bench.load(new NodletClock());

    std::string text(int id)
    {
        return clock.getParameter(id)->getStringValue();
    }
    // One call is enough: tests write to the source's record afterwards, and the clock takes the
    // new values at its next tick without another connectListeners.
    void follow(FakeSource& source)
    {
        source.addListener(&clock);
        clock.setSyncSource(&source);
        source.connectListeners();
    }
};

} // namespace nodlet_clock_test
using namespace nodlet_clock_test;

TEST_F(ClockModule, ShowsElapsedTime)
{
    EXPECT_EQ(text(NodletClock::ParamTime), "00:00:00");
    // 3,969,000 samples at 44,100 Hz are 90 s; ticks count whole blocks.
    const int blocks = 3969000 / 512 + 1;
    // The division alone gives 7751 blocks, which are 3,968,512 samples or 89.99 s; the extra
    // block takes the count to 3,969,024, just past 90 s.
    for (int i = 0; i < blocks; ++i)
        clock.clockTick(0, 0);
    bench.runIdle();
    EXPECT_EQ(text(NodletClock::ParamTime), "00:01:30");
    EXPECT_EQ(text(NodletClock::ParamMusicalTime), "00.00.00");  // never left 0

    bench.setParameter(NodletClock::ParamReset, 1);
    bench.runIdle();
    EXPECT_EQ(text(NodletClock::ParamTime), "00:00:00");
    // Hours neither wrap at 24 nor stop at two digits.
    EXPECT_EQ(NodletClock::formatTime(100 * 3600), "100:00:00");
    EXPECT_EQ(NodletClock::formatTime(3600 + 61), "01:01:01");
}

TEST_F(ClockModule, FollowsTheTransportPosition)
{
    FakeSource source;
    SyncInfo& info = source.getSourceSyncInfo();
    follow(source);
    // In 4/4, 9.75 lies in bar 3 (8 to 12) and in its second beat (9 to 10); the remaining 0.75
    // shows as 090.
    info.ppqPos = 9.75;
    clock.clockTick(0, 0);
    bench.runIdle();
    EXPECT_EQ(text(NodletClock::ParamMusicalTime), "3.02.090");

    // Unacceptable signatures are ignored; 6/8 is taken at once.
    for (auto [num, den] : {std::pair{7, 0}, std::pair{65, 4}}) {
        info.timeSigNumerator = num;
        info.timeSigDenominator = den;
        // In a 65/4 bar this position would still belong to bar 1, so 2.01.000 proves that 4/4
        // stayed in force.
        info.ppqPos = 4.0;
        clock.clockTick(0, 0);
        bench.runIdle();
        EXPECT_EQ(text(NodletClock::ParamMusicalTime), "2.01.000");
    }
    // A 6/8 bar lasts 3 quarter notes, so 4.0 is one quarter note, or two eighths, into bar 2: its
    // third beat.
    info.timeSigNumerator = 6;
    info.timeSigDenominator = 8;
    clock.clockTick(0, 0);
    bench.runIdle();
    EXPECT_EQ(text(NodletClock::ParamMusicalTime), "2.03.000");

    // A negative position freezes the display.
    info.ppqPos = -1.0;
    clock.clockTick(0, 0);
    bench.runIdle();
    EXPECT_EQ(text(NodletClock::ParamMusicalTime), "2.03.000");
    // The source is local to this test and the clock belongs to the fixture, which outlives it, so
    // the clock has to let go of it here.
    clock.setSyncSource(nullptr);
}

TEST_F(ClockModule, ParametersNeverMarkTheDocument)
{
    bench.setParameter(NodletClock::ParamReset, 1);
    // 200 blocks last 2.3 s, so the idle pass has a new time to show, and that must not count as a
    // modification either.
    for (int i = 0; i < 200; ++i)
        clock.clockTick(0, 0);
    bench.runIdle();
    for (const auto& e : bench.pushedEvents())
        EXPECT_NE(e.kind, tarvik::InstanceEvent::Modified);
    EXPECT_EQ(clock.getTypeId(), "com.tarvik.Clock");
    EXPECT_FALSE(clock.hasFlags(NodletClock::FlagPresets));
    EXPECT_TRUE(clock.hasFlags(NodletClock::FlagSyncable));
}

TEST(ClockInAdapter, CountsInnerBlocksAndShowsTheSameTime)
{
    tarvik::DSPInfo outer{44100, 512, 512, 2, 0, 0};
    tarvik::test::GroupContext context{&outer};
    auto* group = new tarvik::NodletGroup(nullptr);
    group->init(&context, &outer);
    auto* clock = new NodletClock();
    clock->init(&context, &outer);
    group->addNodlet(clock);
    group->setChannels(0, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    std::string message;
    auto settings = tarvik::DSPAdapter::makeInnerSettings(outer, true, 2.0, message);
    tarvik::DSPAdapter a(&context, group, settings.get(), true, 2.0);
    ASSERT_TRUE(a.init(&context, &outer));
    // One second and a bit of outer blocks.
    for (uint64_t b = 0; b < 90; ++b) {
        a.setCurrentStamp(b * outer.bufferSize);
        a.process();
    }
    // The 90 blocks are 46,080 samples, or 1.04 s. There is no bench to run the idle pass, so it
    // is called directly.
    clock->onNonGuiIdle();
    EXPECT_EQ(clock->getParameter(NodletClock::ParamTime)->getStringValue(), "00:00:01");
}
