/*
 * Drives ParameterModulator and ParameterModulatorRelative block by block on a ModuleBench and
 * checks what reaches a linked target on 0..100. The absolute form sets its own Modulation
 * parameter and the target takes over its normalized position; the relative form leaves its
 * parameter at 0 and moves the target by whole steps. Linked calls removeLink on the module when
 * it is destroyed, so a test declares the bench first, then loads the module, then builds the
 * link.
 */
#include "modules/param/ParameterModulator.h"

#include "model/parameters/Parameter.h"
#include "modules/param/ParamTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace tarvik {
namespace parameter_modulator_test {

using test::ModuleBench;

using param_test::Linked;
using param_test::Target;

// Modulation spans -1..1, so 0.5 lies at (0.5 + 1) / 2 = 0.75 of the range and puts the target at
// 75. The three later blocks repeat the value and must not fire again.
TEST(ParameterModulator, AConstantSetsOnceAndTheTargetFollows)
{
    ModuleBench bench(48000, 32);
    ParameterModulator& m = bench.load(new ParameterModulator);
    Linked link(m);
    bench.setInputConstant(0, 0.5);
    bench.runBlocks(4);
    EXPECT_EQ(bench.parameter(ParameterModulator::Modulation), 0.5);
    EXPECT_DOUBLE_EQ(link.target.level(), 75.0);
    EXPECT_EQ(link.target.changes, 1);
    EXPECT_EQ(bench.processingAllocations(), 0u) << "firing to a link target";
}

// The block's maximum is found first and clamped to -1..1 afterwards: 3 becomes 1 and -5 becomes
// -1. A maximum of 0 equals the starting value and NaN is passed over, so neither reaches the
// target.
TEST(ParameterModulator, BlockMaximumClampedIntoTheUserRange)
{
    const Sample nan = std::numeric_limits<Sample>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<Sample> block;
        // Passed through Sample where the signal's type could round it, so that both sides carry
        // the same rounding.
        double expected;
        int fires;
    } cases[] = {
        {"zero never sets", {0, 0, 0, 0}, 0.0, 0},
        {"peak of 3", {0, 3, 1, 0}, 1.0, 1},
        {"all -5", {-5, -5, -5, -5}, -1.0, 1},
        {"maximum, not mean", {0.2, 0.2, 0.9, 0.2}, double(Sample(0.9)), 1},
        {"NaN changes nothing", {nan, nan, nan, nan}, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleBench bench(48000, 4);
        ParameterModulator& m = bench.load(new ParameterModulator);
        Linked link(m);
        bench.setInput(0, c.block);
        bench.runBlocks(1);
        EXPECT_DOUBLE_EQ(bench.parameter(ParameterModulator::Modulation), c.expected);
        EXPECT_EQ(link.target.changes, c.fires);
    }
}

// Each input sample holds its index in the block over 100, so the result tells which trigger won:
// 0.6 is sample 60, not sample 3. A trigger counts at 1.0 and 1.5, but not at 0.999 or 2.0.
TEST(ParameterModulator, TriggerTakesTheInputAtTheLastTrigger)
{
    const struct {
        Sample trigger;
        bool counts;
    } values[] = {{1.0, true}, {1.5, true}, {0.999, false}, {2.0, false}, {-1.0, false},
                  {std::numeric_limits<Sample>::quiet_NaN(), false}};
    for (const auto& c : values) {
        SCOPED_TRACE(c.trigger);
        ModuleBench bench(48000, 64);
        ParameterModulator& m = bench.load(new ParameterModulator(0, true));
        Linked link(m);
        std::vector<Sample> input(128), trigger(128, 0);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = Sample(i % 64) / 100;
        trigger[3] = trigger[60] = c.trigger;
        trigger[64 + 60] = c.trigger;  // the same value in the next block fires again
        bench.setInput(0, input);
        bench.setInput(1, trigger);
        bench.runBlocks(2);
        // Two triggers in the first block fire once between them, so 2 is one change per block.
        EXPECT_EQ(link.target.changes, c.counts ? 2 : 0);
        if (c.counts) {
            EXPECT_DOUBLE_EQ(bench.parameter(0), double(Sample(0.6)));
        }
    }
}

TEST(ParameterModulator, PassThroughCopiesAndMuteSetsNothing)
{
    ModuleBench bench(48000, 8);
    ParameterModulator& m = bench.load(new ParameterModulator(1));
    bench.setInput(0, {0.1, 0.4, -0.3, 0.2, 0, 0, 0, 0});
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0), (std::vector<Sample>{0.1, 0.4, -0.3, 0.2, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(bench.parameter(0), double(Sample(0.4)));

    ModuleBench muted(48000, 8);
    ParameterModulator& silent = muted.load(new ParameterModulator);
    silent.setProcessingMode(Nodlet::ModeMute, false);
    muted.setInputConstant(0, 0.5);
    // Ticked by hand, since the point is that a clock tick on a muted module leaves the parameter
    // alone.
    silent.runFromClock(0);
    EXPECT_EQ(muted.parameter(0), 0.0);
    (void)m;
}

// The sample furthest from 0 is cut towards 0 and used as the step count: -2.5 outweighs 1 and
// gives 50 - 2 = 48, while 0.9 gives no step. Counts beyond the range stop at the target's ends.
TEST(ParameterModulatorRelative, StepsTargetsByTheExtreme)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::vector<Sample> block;
        double expected;  // target level from 50, step 1
    } cases[] = {
        {{0.9, -0.5, 0, 0}, 50},
        {{0, -2.5, 1, 0}, 48},
        {{3, 0, -3, 0}, 53},
        {{0, Sample(inf), 0, 0}, 100},
        {{0, Sample(-inf), 0, 0}, 0},
        {{Sample(1e12), 0, 0, 0}, 100},
        {{std::numeric_limits<Sample>::quiet_NaN(), 0, 0, 0}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ModuleBench bench(48000, 4);
        ParameterModulatorRelative& m = bench.load(new ParameterModulatorRelative);
        Linked link(m);
        bench.setInput(0, c.block);
        bench.runBlocks(1);
        EXPECT_DOUBLE_EQ(link.target.level(), c.expected);
        EXPECT_EQ(bench.parameter(0), 0.0);
    }
    // The lower limit is one above the smallest 32-bit integer, so a step count can be negated
    // without overflow.
    EXPECT_EQ(ParameterModulatorRelative::stepsOf(-inf), -2147483647);
    EXPECT_EQ(ParameterModulatorRelative::stepsOf(-3e9), -2147483647);
}

TEST(ParameterModulatorRelative, UnconnectedInputNeverRuns)
{
    ModuleBench bench(48000, 4);
    ParameterModulatorRelative& m = bench.load(new ParameterModulatorRelative);
    Linked link(m);
    bench.setInputConstant(0, 5);
    // The input still has its constant 5, which would move the target to 55; only the connection
    // count says that nothing is plugged in.
    m.getConnectors(0).at(0).connections = 0;
    m.runFromClock(0);
    EXPECT_EQ(link.target.level(), 50.0);
}

#ifdef NODLET_DISCRETE
// Repeats are dropped within a block only: 0.2, 0.2, 0.7 make two changes, and the 0.7 at offset
// 16 opens the second block and fires again. The NaN after it adds none.
TEST(ParameterModulator, DiscreteFiresEachChangeWithinABlock)
{
    ModuleBench bench(48000, 16);
    ParameterModulator& m = bench.load(new ParameterModulator(0, false, 1));
    Linked link(m);
    bench.addDiscrete(0, 1, 0.2);
    bench.addDiscrete(0, 2, 0.2);
    bench.addDiscrete(0, 3, 0.7);
    bench.addDiscrete(0, 16, 0.7);
    bench.addDiscrete(0, 17, std::numeric_limits<double>::quiet_NaN());
    bench.runBlocks(1);
    EXPECT_EQ(link.target.changes, 2);
    bench.runBlocks(1);
    EXPECT_EQ(link.target.changes, 3) << "a new block fires its first value again";
    EXPECT_DOUBLE_EQ(bench.parameter(0), 0.7);

    // Modulation stands at 0.7, so the new target lands on (0.7 + 1) / 2 = 85 percent without
    // another block. It is destroyed before the bench, so its link is taken off by hand.
    Target late;
    m.addLink(0, late.getParameter(0));
    EXPECT_DOUBLE_EQ(late.level(), 85.0) << "a new target takes the last value";
    m.removeLink(0, late.getParameter(0));
}

TEST(ParameterModulator, DiscreteLinkBeforeAnyValueDoesNothing)
{
    ModuleBench bench(48000, 16);
    ParameterModulator& m = bench.load(new ParameterModulator(0, false, 1));
    Linked link(m);
    EXPECT_EQ(link.target.changes, 0);
    EXPECT_EQ(link.target.level(), 50.0);
}

// Events are added up one by one, not reduced to an extreme: 2.7 gives 2 steps and -1.0 takes one
// back, so 50 becomes 51. The third event differs in its last argument; it moves nothing but still
// passes to the output.
TEST(ParameterModulatorRelative, DiscreteStepsPerEvent)
{
    ModuleBench bench(48000, 16);
    ParameterModulatorRelative& m = bench.load(new ParameterModulatorRelative(1, 1));
    Linked link(m);
    bench.addDiscrete(0, 1, 2.7);
    bench.addDiscrete(0, 2, -1.0);
    bench.addDiscrete(0, 3, 5.0, 3);
    bench.runBlocks(1);
    EXPECT_DOUBLE_EQ(link.target.level(), 51.0);
    EXPECT_EQ(bench.discreteOutput(0).size(), 3u);
}
#endif

} // namespace parameter_modulator_test
} // namespace tarvik
