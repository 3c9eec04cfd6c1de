/*
 * Covers Trigger, which puts out a single 1 at a chosen moment, and TriggerToGate, which stretches
 * such a 1 into a gate of a given length. The bench appends the output of successive runs, so the
 * positions checked count from the first run or from the last clearOutputs. Where both block and
 * single-sample runs are used, they have to give the same signal.
 */
#include "modules/param/Trigger.h"

#include "model/parameters/Parameter.h"
#include "modules/param/ParamTestSupport.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarvik {
namespace trigger_test {

using param_test::BenchTransport;
using test::ModuleBench;

using param_test::nonZeroAt;

// Only the connection count is set and no listener is attached; that is enough for Trigger to take
// its output as cabled.
void cableOutput(Nodlet& m)
{
    m.getConnectors(1).at(0).connections = 1;
}

TEST(Trigger, StartOfProcessingFiresOncePerStart)
{
    ModuleBench bench(48000, 16);
    Trigger& t = bench.load(new Trigger);
    // The choice of moment has to be in place before start(), which arms the trigger.
    bench.setParameter(Trigger::TriggerAt, Trigger::StartOfProcessing);
    t.start();
    bench.runBlocks(3);
    EXPECT_EQ(nonZeroAt(bench.output(0)), std::vector<size_t>{0});
    // Three blocks of 16 have run, so the trigger from the second start appears at sample 48.
    // Without the stop and start there would be no second one.
    t.stop();
    t.start();
    bench.runBlocks(1);
    EXPECT_EQ(nonZeroAt(bench.output(0)), (std::vector<size_t>{0, 48}));
}

TEST(Trigger, EachMeasureFollowsThePlayingSource)
{
    const int32_t n = 1024;
    ModuleBench bench(48000, n);
    Trigger& t = bench.load(new Trigger);
    bench.setParameter(Trigger::TriggerAt, Trigger::EachMeasure);
    BenchTransport transport(t, 48000, n);
    // The source stands at position 0, which is a bar line, but a stopped source must not trigger
    // there.
    bench.runBlocks(4);
    EXPECT_TRUE(nonZeroAt(bench.output(0)).empty()) << "stopped source";
    // Clearing makes sample 0 the start of playback, so the bar lines are at multiples of 96000.
    bench.clearOutputs();
    transport.setPlaying(true);
    for (int b = 0; b < 200; ++b) {
        bench.runBlocks(1);
        transport.advance();
    }
    param_test::expectAtBarLines(nonZeroAt(bench.output(0)), {0, 96000, 192000});
}

// A press with a cable on the output fires in the next block and turns
// the button off; without a cable the next block start undoes it.
TEST(Trigger, SendTriggerPressAndCancel)
{
    for (bool cabled : {true, false}) {
        SCOPED_TRACE(cabled);
        ModuleBench bench(48000, 16);
        Trigger& t = bench.load(new Trigger);
        if (cabled)
            cableOutput(t);
        bench.setParameter(Trigger::SendTrigger, 1);
        // This tick falls between the press and the first block; a cabled press has to survive it
        // and still fire at sample 0.
        t.runFromClock();
        // The second block shows that the press fires once and is not repeated.
        bench.runBlocks(2);
        EXPECT_EQ(nonZeroAt(bench.output(0)), cabled ? std::vector<size_t>{0} : std::vector<size_t>{});
        EXPECT_EQ(bench.parameterInt(Trigger::SendTrigger), 0);
    }
}

TEST(Trigger, StepRunCountsThePendingTriggerDown)
{
    ModuleBench bench(48000, 16);
    Trigger& t = bench.load(new Trigger);
    bench.setParameter(Trigger::TriggerAt, Trigger::AtLoad);
    // Arms the trigger from the AtLoad setting, so it comes after the parameter is set. The run
    // then goes one sample at a time, and only the first of the five may carry the trigger.
    t.postLoad();
    bench.runSamples(5);
    EXPECT_EQ(nonZeroAt(bench.output(0)), std::vector<size_t>{0});
}

#ifdef NODLET_DISCRETE
TEST(Trigger, DiscreteSendsOneValueEvent)
{
    ModuleBench bench(48000, 16);
    Trigger& t = bench.load(new Trigger(1));
    cableOutput(t);
    bench.setParameter(Trigger::SendTrigger, 1);
    // The event stands for the whole trigger: no second event takes the value back to 0 in the
    // later blocks.
    bench.runBlocks(3);
    ASSERT_EQ(bench.discreteOutput(0).size(), 1u);
    EXPECT_EQ(bench.discreteOutput(0)[0].value, 1.0);
    EXPECT_EQ(bench.discreteOutput(0)[0].offset, 0u);
}
#endif

// One gate length with the samples that carry a trigger and the samples where the gate must be
// open, all within a single 16-sample block.
struct GateCase {
    const char* name;
    Sample length;
    std::vector<size_t> triggers;
    std::vector<size_t> ones;
};

// A trigger inside the gate restarts the length instead of adding to it: with length 3, triggers
// at 10 and 12 keep it open to 14, not 15. The sample right after the gate, 13 for a trigger at
// 10, is spent on closing and ignores its trigger. Zero, negative and NaN lengths open nothing,
// while lengths too large to count stay open to the end.
TEST(TriggerToGate, GatesFromTriggers)
{
    const Sample inf = std::numeric_limits<Sample>::infinity();
    const Sample nan = std::numeric_limits<Sample>::quiet_NaN();
    const GateCase cases[] = {
        {"three samples", 3, {10}, {10, 11, 12}},
        {"restart inside the gate", 3, {10, 12}, {10, 11, 12, 13, 14}},
        {"a trigger where the gate closes is lost", 3, {10, 13}, {10, 11, 12}},
        {"zero length", 0, {10}, {}},
        {"negative length", -4, {10}, {}},
        {"NaN length", nan, {10}, {}},
        {"minus infinity", -inf, {10}, {}},
        {"plus infinity stays open", inf, {10}, {10, 11, 12, 13, 14, 15}},
        {"beyond 32 bits stays open", Sample(1e12), {14}, {14, 15}},
    };
    for (const GateCase& c : cases)
        for (bool steps : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (steps ? " steps" : " blocks"));
            ModuleBench bench(48000, 16);
            bench.load(new TriggerToGate);
            std::vector<Sample> t(16, 0);
            for (size_t at : c.triggers)
                t[at] = 1;
            bench.setInput(TriggerToGate::TriggerIn, t);
            bench.setInputConstant(TriggerToGate::GateTime, c.length);
            if (steps)
                bench.runSamples(16);
            else
                bench.runBlocks(1);
            EXPECT_EQ(nonZeroAt(bench.output(0)), c.ones);
        }
}

// Stricter than the trigger input of ParameterModulator, which also takes 1.5. The value is held
// for the whole block, so any sample accepted would open a gate.
TEST(TriggerToGate, OnlyExactlyOneIsATrigger)
{
    for (Sample v : {Sample(0.5), Sample(2.0), Sample(0.999), std::numeric_limits<Sample>::quiet_NaN()}) {
        ModuleBench bench(48000, 8);
        bench.load(new TriggerToGate);
        bench.setInputConstant(TriggerToGate::TriggerIn, v);
        bench.setInputConstant(TriggerToGate::GateTime, 4);
        bench.runBlocks(1);
        EXPECT_TRUE(nonZeroAt(bench.output(0)).empty()) << v;
    }
}

} // namespace trigger_test
} // namespace tarvik
