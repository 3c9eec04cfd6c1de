/*
 * Feeds a sample-and-hold module a signal that never repeats a value, so each output sample shows
 * where the held value was taken. One test runs a table of trigger shapes, each on a fresh bench,
 * as a block and in single steps. The other carries one module across two blocks, with a restart
 * and an edge change between them.
 */
#include "modules/generators/SampleAndHold.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarvik {
namespace sample_and_hold_test {

using test::ModuleBench;

struct EdgeCase {
    const char* name;
    int edge;
    std::vector<Sample> trigger;
    // Compared as a prefix: output past its end is not checked.
    std::vector<Sample> expected;
};

// The signal is 10, 20, 30 ... ; each case on blocks and on single steps.
TEST(SampleAndHold, TakesOnTheChosenEdge)
{
    // The output is 0 until the first take. Either needs a change of sign, so 1, 0, 1 keeps 10,
    // while Rising takes again on 0 to 1.
    const EdgeCase cases[] = {
        {"rising", SampleAndHold::Rising, {0, 1, 1, 0, 1}, {0, 20, 20, 20, 50}},
        {"rising, high from the start", SampleAndHold::Rising, {1, 1, 0, 1}, {10, 10, 10, 40}},
        {"falling", SampleAndHold::Falling, {1, -1, -1, 0, -1}, {0, 20, 20, 20, 50}},
        {"either", SampleAndHold::Either, {1, 1, -1, -1, 1}, {10, 10, 30, 30, 50}},
        {"either, touching zero", SampleAndHold::Either, {1, 0, 1}, {10, 10, 10}},
    };
    for (const EdgeCase& c : cases)
        for (bool steps : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (steps ? " steps" : " blocks"));
            ModuleBench bench(44100, 8);
            bench.load(new SampleAndHold);
            bench.setParameter(SampleAndHold::TriggerType, c.edge);
            bench.setInput(SampleAndHold::Signal, {10, 20, 30, 40, 50, 60, 70, 80});
            std::vector<Sample> trigger = c.trigger;
            // Repeating the last value fills the block without adding an edge.
            trigger.resize(8, trigger.back());
            bench.setInput(SampleAndHold::Trigger, trigger);
            if (steps)
                bench.runSamples(8);
            else
                bench.runBlocks(1);
            const std::vector<Sample> y(bench.output(0).begin(), bench.output(0).begin() + long(c.expected.size()));
            EXPECT_EQ(y, c.expected);
        }
}

// The held value survives a stop and start and a change of edge; a NaN
// trigger crosses no edge.
TEST(SampleAndHold, HeldValueSurvivesStopAndEdgeChange)
{
    ModuleBench bench(44100, 4);
    SampleAndHold& sh = bench.load(new SampleAndHold);
    bench.setInput(SampleAndHold::Signal, {7, 8, 9, 10, 11, 12, 13, 14});
    const Sample nan = std::numeric_limits<Sample>::quiet_NaN();
    // A take at sample 2 or 4 would output 9 or 11 instead of 7.
    bench.setInput(SampleAndHold::Trigger, {1, 1, nan, nan, 1, 1, 1, 1});
    bench.runBlocks(1);
    sh.stop();
    sh.start();
    bench.setParameter(SampleAndHold::TriggerType, SampleAndHold::Falling);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0), (std::vector<Sample>{7, 7, 7, 7, 7, 7, 7, 7}));
}

} // namespace sample_and_hold_test
} // namespace tarvik
