/*
 * Runs the counter in blocks of 64 samples and compares its output with sequences worked out from
 * the period and the bounds. Some tests give the same input to a second bench that goes step by
 * step, and demand equal outputs before they look at values. Bounds come in as parameters or as
 * OSC messages, and both move the current count at once, before any processing. The discrete form,
 * built only with NODLET_DISCRETE, is judged by the offsets and values of the events it sends.
 */
#include "modules/math/Counter.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

// The type is set along with the value because the counter goes by it: in the bounds test a Float
// argument leaves the maximum as it was, while an Int one changes it.
OSCArgument counterIntArgument(int v)
{
    OSCArgument a;
    a.type = OSCArgument::Int;
    a.intValue = v;
    return a;
}

// A new counter starts at the minimum and takes its first step after P - 1
// samples (with P = 4: the minimum for samples 0 to 2, then one more for 3 to
// 6, ...), block by block and step by step alike.
TEST(Counter, NewCounterCountsAWholeStaircaseFromItsMinimum)
{
    // The minimum of 5 shows that the staircase starts and wraps at the minimum and not at a fixed
    // 1: three samples of 5, four each of 6, 7 and 8, then 5 again from sample 15.
    for (int minimum : {1, 5}) {
        SCOPED_TRACE(minimum);
        ModuleBench blocks(48000, 64), steps(48000, 64);
        for (ModuleBench* b : {&blocks, &steps}) {
            b->load(new Counter);
            b->setParameter(Counter::MinValue, minimum);
            b->setParameter(Counter::MaxValue, minimum + 3);
            b->setInputConstant(Counter::Period, 4);
        }
        // Two blocks, so that the count and the time since the last step must carry over the block
        // edge: the step at sample 63 returns to the minimum, which has to last until sample 66.
        ModuleBench::runBoth(blocks, steps, 2);
        ModuleBench::expectSameOutputs(blocks, steps);
        const std::vector<Sample>& out = blocks.output(0);
        for (size_t s = 0; s < out.size(); ++s)
            ASSERT_EQ(out[s], Sample(minimum + int((s + 1) / 4) % 4)) << "sample " << s;
    }
}

TEST(Counter, PeriodFromTheFirstSampleOfEachBlock)
{
    const struct {
        std::vector<double> period;  // per block
        std::vector<int> stepsAt;    // samples where the count changes, in the first 128
    } cases[] = {
        {{0, 0}, {}},  // no positive period yet: every sample is a step
        {{-3, -3}, {}},
        {{2.9, 2.9}, {}},
        {{std::nan(""), std::nan("")}, {}},
        {{1e300, 1e300}, {}},
    };
    // The period each case comes down to, in the same order: zero, a negative number and
    // not-a-number count as 1, 2.9 is cut to 2, and 1e300 is held at the largest int, so that no
    // step falls within the run. With 2.9 the outputs begin 1, 2, 2, 3, 3.
    const int expectedPeriod[] = {1, 1, 2, 1, INT32_MAX};
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].period[0]);
        ModuleBench bench(48000, 64);
        bench.load(new Counter);
        // At period 1 the count reaches 129 after 128 samples. A maximum below that would make it
        // wrap, and the plain division used for the expected values would no longer hold.
        bench.setParameter(Counter::MaxValue, 1000);
        std::vector<Sample> period(128);
        for (size_t s = 0; s < period.size(); ++s)
            period[s] = Sample(cases[k].period[s / 64]);
        bench.setInput(Counter::Period, period);
        bench.runBlocks(2);
        const std::vector<Sample>& out = bench.output(0);
        const int p = expectedPeriod[k];
        for (size_t s = 0; s < out.size(); ++s)
            ASSERT_EQ(out[s], Sample(1 + (p == INT32_MAX ? 0 : (int(s) + 1) / p))) << "sample " << s;
    }

    // A change inside a block waits for the next block.
    ModuleBench bench(48000, 64);
    bench.load(new Counter);
    bench.setParameter(Counter::MaxValue, 1000);
    std::vector<Sample> period(128, 64);
    for (size_t s = 10; s < 128; ++s)
        period[s] = 1;
    bench.setInput(Counter::Period, period);
    bench.runBlocks(2);
    // Block 0 takes the 64 from its first sample and steps once, on sample 63; block 1 finds 1 at
    // sample 64 and steps on every sample from there. A period read sample by sample would already
    // have raised output 11.
    EXPECT_EQ(bench.output(0)[11], 1);
    EXPECT_EQ(bench.output(0)[62], 1);
    EXPECT_EQ(bench.output(0)[63], 2);
    EXPECT_EQ(bench.output(0)[64], 3);
    EXPECT_EQ(bench.output(0)[65], 4);
}

// The reset is a level whose whole part is 1: values that are not numbers
// or are far outside do not reset (nor crash).
TEST(Counter, ResetHoldsTheMinimumWhileItsWholePartIsOne)
{
    const double huge = 1e300;
    const struct {
        double reset;
        bool resets;
    } cases[] = {{1.5, true}, {1.0, true}, {0.99, false}, {2.0, false}, {-1.0, false},
                 {std::nan(""), false}, {huge, false}, {-std::numeric_limits<double>::infinity(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reset);
        ModuleBench blocks(48000, 64), steps(48000, 64);
        for (ModuleBench* b : {&blocks, &steps}) {
            b->load(new Counter);
            b->setParameter(Counter::MaxValue, 1000);
            b->setInputConstant(Counter::Period, 1);
            std::vector<Sample> reset(64, 0);
            for (size_t s = 20; s < 30; ++s)
                reset[s] = Sample(c.reset);
            b->setInput(Counter::Reset, reset);
        }
        ModuleBench::runBoth(blocks, steps, 1);
        ModuleBench::expectSameOutputs(blocks, steps);
        const std::vector<Sample>& out = blocks.output(0);
        // With period 1 and no reset, output s is s + 2, hence 21, 27 and 32. The reset covers
        // samples 20 to 29 only, and the first sample after it already steps from 1 to 2.
        EXPECT_EQ(out[19], 21);
        EXPECT_EQ(out[25], c.resets ? 1 : 27);
        EXPECT_EQ(out[30], c.resets ? 2 : 32);
    }
}

TEST(Counter, BoundsClampTheCountAndOSCSetsThem)
{
    ModuleBench bench(48000, 64);
    Counter& counter = bench.load(new Counter);
    // No block runs until the end of this test, so up to there the count moves through the bounds
    // alone.
    bench.setInputConstant(Counter::Period, 1000);
    bench.setParameter(Counter::MinValue, 9);
    EXPECT_EQ(counter.count(), 9);
    // The maximum pulls the count down to 5 although the minimum is still 9: the bound set last
    // decides.
    bench.setParameter(Counter::MaxValue, 5);
    EXPECT_EQ(counter.count(), 5);
    // Widening the bounds leaves a count that fits them alone: it stays at 5 and does not return
    // to 9.
    bench.setParameter(Counter::MinValue, 1);
    bench.setParameter(Counter::MaxValue, 16);
    EXPECT_EQ(counter.count(), 5);
    bench.setParameter(Counter::MinValue, 10);
    EXPECT_EQ(counter.count(), 10);

    // A Float argument is not converted to an integer, and an empty argument list is not read as
    // 0; both messages leave the bounds untouched.
    OSCArgument real;
    real.type = OSCArgument::Float;
    real.floatValue = 2.0f;
    counter.oscMessage("/Counter/max_set", {real});
    counter.oscMessage("/Counter/min_set", {});
    EXPECT_EQ(bench.parameterInt(Counter::MaxValue), 16);
    EXPECT_EQ(bench.parameterInt(Counter::MinValue), 10);
    // The new minimum lies above the maximum of 16 and still lifts the count to 20. The maximum of
    // 10 then pulls it down again, and neither bound is adjusted to fit the other.
    counter.oscMessage("/Counter/min_set", {counterIntArgument(20)});
    EXPECT_EQ(counter.count(), 20);
    counter.oscMessage("/Counter/max_set", {counterIntArgument(10)});
    EXPECT_EQ(counter.count(), 10);
    EXPECT_EQ(bench.parameterInt(Counter::MinValue), 20);
    EXPECT_EQ(bench.parameterInt(Counter::MaxValue), 10);
    // Every step from a count at or above the maximum gives the minimum.
    bench.setInputConstant(Counter::Period, 1);
    // The first step leaves 10, which equals the maximum; the later ones leave 20, which is above
    // it.
    bench.runBlocks(1);
    for (size_t s = 0; s < bench.output(0).size(); ++s)
        ASSERT_EQ(bench.output(0)[s], 20) << s;

    std::vector<std::string> methods;
    counter.getOSCMethods(methods);
    // Only the last two entries are fixed, so others may come before them. The size is checked
    // first because size() - 2 on a shorter list would wrap to a huge index.
    ASSERT_GE(methods.size(), 2u);
    EXPECT_EQ(methods[methods.size() - 2], "min_set");
    EXPECT_EQ(methods.back(), "max_set");
    std::string help;
    ASSERT_TRUE(counter.getOSCMethodHelp("max_set", help));
    EXPECT_EQ(help, "Set the max value:\n[int]");
}

#ifdef NODLET_DISCRETE
// Offsets count from the start of the run and not of each block: with blocks of 64, the next test
// expects events up to offset 125.
std::vector<std::pair<uint32_t, double>> counterEventsOf(const ModuleBench& bench)
{
    std::vector<std::pair<uint32_t, double>> events;
    for (const DiscreteEvent& e : bench.discreteOutput(0))
        events.emplace_back(e.offset, e.value);
    return events;
}

TEST(Counter, DiscreteFormStepsOnceAPeriodHasArrived)
{
    ModuleBench bench(48000, 64);
    bench.load(new Counter(1));
    bench.setParameter(Counter::MinValue, 1);
    bench.setParameter(Counter::MaxValue, 100);
    bench.addDiscrete(Counter::Period, 0, 3);
    bench.addDiscrete(Counter::Reset, 20, 0.5);  // whole part 0: nothing
    bench.addDiscrete(Counter::Reset, 30, 5);
    bench.runBlocks(2);
    // The first step, at sample 2, gives the minimum itself, where the sample form would already
    // move on to 2. The reset value need not have a whole part of 1 here: 5 resets at once and
    // sends its own event at 30, between the steps at 29 and 32.
    std::vector<std::pair<uint32_t, double>> expected = {{2, 1}, {5, 2}, {8, 3}, {11, 4}, {14, 5}, {17, 6},
                                                         {20, 7}, {23, 8}, {26, 9}, {29, 10}, {30, 1}};
    // The single period event keeps driving steps through the second block, up to the value 33 at
    // sample 125.
    for (uint32_t at = 32, k = 2; at < 128; at += 3, ++k)
        expected.emplace_back(at, k);
    EXPECT_EQ(counterEventsOf(bench), expected);
}

TEST(Counter, DiscreteFormIgnoresAResetBeforeAnyPeriod)
{
    ModuleBench bench(48000, 64);
    bench.load(new Counter(1));
    bench.addDiscrete(Counter::Reset, 0, 1);
    bench.addDiscrete(Counter::Period, 5, 3);
    bench.runBlocks(1);
    const auto events = counterEventsOf(bench);
    ASSERT_GE(events.size(), 2u);
    // The early reset sends nothing and does not use up the minimum, so the first step still gives
    // 1. That step comes with the period's own arrival at 5, when six samples have gone by, and
    // the next one a full period later.
    EXPECT_EQ(events[0], (std::pair<uint32_t, double>{5, 1}));
    EXPECT_EQ(events[1], (std::pair<uint32_t, double>{8, 2}));
}

// A minimum above 1 is where the first step lands; the clamps of the bounds
// send nothing of their own.
TEST(Counter, DiscreteFormNeverSendsBelowTheMinimum)
{
    ModuleBench bench(48000, 64);
    bench.load(new Counter(1));
    bench.setParameter(Counter::MinValue, 7);
    bench.setParameter(Counter::MaxValue, 8);
    bench.addDiscrete(Counter::Period, 0, 10);
    bench.runBlocks(1);
    // The whole list is compared, so an event sent by setting the bounds would fail here too.
    // Steps fall on every tenth sample from 9, and 8 wraps to 7.
    EXPECT_EQ(counterEventsOf(bench),
              (std::vector<std::pair<uint32_t, double>>{{9, 7}, {19, 8}, {29, 7}, {39, 8}, {49, 7}, {59, 8}}));
}
#endif

} // namespace
} // namespace tarvik
