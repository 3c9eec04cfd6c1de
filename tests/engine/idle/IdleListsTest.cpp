/*
 * Drives idle timers and listener lists with a clock moved by hand, so the tick on which a
 * listener fires can be worked out. A test advances the clock and calls run or onTimer; the list
 * reads the time through the function it was given and calls its listeners once a period has built
 * up. The non-GUI list has no clock of its own: runIdle is a full pass, unless one is already
 * running. The host timer drives a list of both kinds at different rates.
 */
#include "engine/idle/GuiIdleList.h"
#include "model/context/GuiIdleListener.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/idle/IntervalTimer.h"
#include "engine/idle/NonGuiIdleList.h"
#include "model/context/NonGuiIdleListener.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

struct FakeClock {
    double now = 1000.0;
    // The function captures this object by address, so a list sees each change of now at its next
    // read. The clock must stay in place for as long as it is read.
    SecondsClock fn()
    {
        return [this] { return now; };
    }
};

struct GuiRecorder : GuiIdleListener {
    GuiRecorder(std::string n, std::vector<std::string>* order = nullptr) : name(std::move(n)), log(order) {}
    void OnIdle(double ms) override
    {
        calls.push_back(ms);
        if (log)
            log->push_back(name);
    }
    std::string name;
    std::vector<std::string>* log;
    std::vector<double> calls;
};

struct NonGuiRecorder : NonGuiIdleListener {
    void onNonGuiIdle() override
    {
        ++count;
        // Calls back into a pass that is still under way. If the list did not refuse it, this
        // would recurse without end.
        if (nestInto)
            nestInto->runIdle();
    }
    int count = 0;
    NonGuiIdleList* nestInto = nullptr;
};

TEST(IntervalTimerTest, AccumulatesClampsStallsAndIgnoresBackwardTime)
{
    IntervalTimer t(0.1, 10.0);
    double sum = -1;
    // 0.06 s has passed, short of the 0.1 s period. The next call adds another 0.06 and fires with
    // 0.12; the excess 0.02 is dropped, not carried over, so accumulated is 0 again.
    EXPECT_FALSE(t.advance(10.06, sum));
    EXPECT_TRUE(t.advance(10.12, sum));
    EXPECT_NEAR(sum, 0.12, 1e-9);
    EXPECT_DOUBLE_EQ(t.accumulated, 0.0);

    // A 5 s stall adds one period only.
    EXPECT_TRUE(t.advance(15.12, sum));
    EXPECT_NEAR(sum, 0.1, 1e-9);
    EXPECT_NEAR(t.lastDelta, 0.1, 1e-12);

    // Time running backwards adds nothing and does not move lastTime back.
    EXPECT_FALSE(t.advance(14.0, sum));
    EXPECT_DOUBLE_EQ(t.now, 15.12);
    EXPECT_DOUBLE_EQ(t.lastTime, 15.12);
    EXPECT_DOUBLE_EQ(t.accumulated, 0.0);
}

TEST(GuiIdleListTest, FiresEveryFourthTickOfTwentyMsAtFifteenPerSecond)
{
    FakeClock clock;
    GuiIdleList list(15.0, clock.fn());
    EXPECT_DOUBLE_EQ(list.timer().period, 1.0 / 15.0);
    GuiRecorder r("r");
    list.add(&r);
    for (int tick = 1; tick <= 12; ++tick) {
        clock.now += 0.02;
        list.run();
        // The period is about 66.7 ms: three ticks give 60 ms, the fourth 80 ms. As the sum
        // restarts from zero, the calls come at ticks 4, 8 and 12, each with 80 ms.
        EXPECT_EQ(r.calls.size(), size_t(tick / 4)) << "tick " << tick;
    }
    ASSERT_EQ(r.calls.size(), 3u);
    for (double ms : r.calls)
        EXPECT_NEAR(ms, 80.0, 1e-6);
}

TEST(GuiIdleListTest, StallDeliversAtMostTwoPeriods)
{
    FakeClock clock;
    GuiIdleList list(15.0, clock.fn());
    GuiRecorder r("r");
    list.add(&r);
    clock.now += 0.05;
    list.run();
    clock.now += 5.0;
    list.run();
    ASSERT_EQ(r.calls.size(), 1u);
    // 50 ms were already waiting and the stall counts as one period of about 66.7 ms, so the
    // listener gets about 116.7 ms, below the limit of 133.3.
    EXPECT_LT(r.calls[0], 2000.0 / 15.0);
}

TEST(GuiIdleListTest, LeadingListenerFirstDuplicatesAndRemoval)
{
    FakeClock clock;
    GuiIdleList list(60.0, clock.fn());
    std::vector<std::string> order;
    GuiRecorder a("a", &order), b("b", &order), lead("lead", &order), absent("x", &order);
    list.add(nullptr);
    list.add(&a);
    list.add(&b);
    list.add(&a);
    list.setLeadingListener(&lead);
    // The null is ignored, the second a counts as an entry of its own, and the leading listener is
    // not part of the size.
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(list.remove(nullptr));
    EXPECT_FALSE(list.remove(&absent));

    clock.now += 0.02;
    list.run();
    EXPECT_EQ(order, (std::vector<std::string>{"lead", "a", "b", "a"}));

    order.clear();
    // One remove takes out one entry, the earliest: a, b, a becomes b, a.
    EXPECT_TRUE(list.remove(&a));
    clock.now += 0.02;
    list.run();
    EXPECT_EQ(order, (std::vector<std::string>{"lead", "b", "a"}));
}

TEST(NonGuiIdleListTest, AddRemoveDuplicatesAndNull)
{
    NonGuiIdleList list;
    NonGuiRecorder a, b, absent;
    list.runIdle();  // empty pass
    EXPECT_FALSE(list.isRunning());

    list.add(nullptr);
    list.add(&a);
    list.add(&b);
    list.add(&a);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(list.remove(nullptr));
    EXPECT_FALSE(list.remove(&absent));
    list.runIdle();
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(b.count, 1);

    EXPECT_TRUE(list.remove(&a));
    list.runIdle();
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(b.count, 2);
}

TEST(NonGuiIdleListTest, NestedPassReturnsAtOnce)
{
    NonGuiIdleList list;
    NonGuiRecorder r;
    r.nestInto = &list;
    list.add(&r);
    list.runIdle();
    EXPECT_EQ(r.count, 1);
    EXPECT_FALSE(list.isRunning());
}

TEST(NonGuiIdleListTest, OtherThreadsRegisterWhileTheGuiThreadRuns)
{
    NonGuiIdleList list;
    std::vector<NonGuiRecorder> recorders(200);
    std::thread adder([&] {
        for (NonGuiRecorder& r : recorders)
            list.add(&r);
    });
    for (int i = 0; i < 50; ++i)
        list.runIdle();
    adder.join();
    // How many recorders the passes above reached depends on thread timing. This pass runs after
    // the join, when all 200 are registered, so one call each is the least that must have
    // happened.
    list.runIdle();
    for (NonGuiRecorder& r : recorders)
        EXPECT_GE(r.count, 1);
}

class HostGUITimerTest : public ::testing::Test {
protected:
    // The timer is shared through instance, so without this a test would inherit the lists and
    // listeners of the one before.
    void TearDown() override { HostGUITimer::destroy(); }
};

TEST_F(HostGUITimerTest, EmptyUntilSetupThenFansOutAtTwoRates)
{
    HostGUITimer* timer = HostGUITimer::instance();
    GuiRecorder gui("gui");
    NonGuiRecorder nonGui;
    timer->addGuiIdleListener(&gui);  // ignored: no lists yet
    EXPECT_FALSE(timer->removeGuiIdleListener(&gui));
    timer->onTimer();

    FakeClock clock;
    timer->setup(clock.fn());
    timer->addGuiIdleListener(&gui);
    timer->addNonGuiIdleListener(&nonGui);
    // Ticks of 1/64 s (exact in binary): the 1/15 s list fires every fifth
    // tick, the 0.1 s list every seventh.
    for (int tick = 0; tick < 70; ++tick) {
        clock.now += 1.0 / 64.0;
        timer->onTimer();
    }
    // 4/64 s is 0.0625, under 1/15, and 5/64 is 0.078; likewise 6/64 is 0.094, under 0.1, and 7/64
    // is 0.109. So 70 ticks give 70/5 = 14 and 70/7 = 10 calls.
    EXPECT_EQ(gui.calls.size(), 14u);
    EXPECT_EQ(nonGui.count, 10);

    EXPECT_TRUE(timer->removeGuiIdleListener(&gui));
    EXPECT_TRUE(timer->removeNonGuiIdleListener(&nonGui));
    EXPECT_FALSE(timer->removeNonGuiIdleListener(&nonGui));
}

} // namespace
} // namespace tarvik
