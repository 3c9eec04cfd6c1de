/*
 * Checks that Variable puts out its one parameter, as a steady signal in the sample forms and as
 * single events in the discrete form. The bench collects output across runs, so later checks skip
 * or count what earlier blocks left behind.
 */
#include "modules/param/Variable.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarvik {
namespace variable_test {

using test::ModuleBench;

// The integer form rounds to the nearest whole number, so 41.6 comes out as 42 and not 41.
TEST(Variable, SampleFormsPutOutTheValue)
{
    const struct {
        bool integer;
        double set;
        Sample expected;
    } cases[] = {{false, 0.25, 0.25}, {true, 42, 42.0}, {true, 41.6, 42.0}};
    for (const auto& c : cases)
        for (bool steps : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.set << (steps ? " steps" : " blocks"));
            ModuleBench bench(48000, 8);
            bench.load(new Variable(c.integer, 0));
            if (steps)
                bench.runSamples(8);
            else
                bench.runBlocks(1);
            for (Sample v : bench.output(0))
                ASSERT_EQ(v, 0.0);
            // The first 8 samples were made before this change and are 0, which is why the check
            // below starts at index 8.
            bench.setParameter(Variable::Value, c.set);
            if (steps)
                bench.runSamples(16);
            else
                bench.runBlocks(2);
            for (size_t i = 8; i < bench.output(0).size(); ++i)
                ASSERT_EQ(bench.output(0)[i], c.expected) << i;
        }
}

TEST(Variable, NaNLeavesTheSignalAsItWas)
{
    ModuleBench bench(48000, 8);
    Variable& v = bench.load(new Variable(false, 0));
    bench.setParameter(Variable::Value, 0.5);
    bench.runBlocks(1);
    // The value is written straight into the parameter and the module is told by hand. The module
    // must then keep its last good signal, so all 16 samples read 0.5.
    v.getParameter(Variable::Value)->setValue(std::numeric_limits<double>::quiet_NaN());
    v.parameterChanged(Variable::Value, v.getParameter(Variable::Value));
    bench.runBlocks(1);
    for (Sample s : bench.output(0))
        ASSERT_EQ(s, 0.5);
}

#ifdef NODLET_DISCRETE
// The value is compared with the last one sent when a block runs, not when the parameter is set.
// Going to 9 and back to 7 between two blocks therefore sends nothing.
TEST(Variable, DiscreteSendsOncePerChangeAndAfterRestart)
{
    for (bool integer : {false, true}) {
        SCOPED_TRACE(integer);
        ModuleBench bench(48000, 8);
        Variable& v = bench.load(new Variable(integer, 1));
        bench.setParameter(Variable::Value, 7);
        bench.runBlocks(3);
        ASSERT_EQ(bench.discreteOutput(0).size(), 1u);
        EXPECT_EQ(bench.discreteOutput(0)[0].value, 7.0);
        EXPECT_EQ(bench.discreteOutput(0)[0].offset, 0u);

        bench.setParameter(Variable::Value, 7);
        bench.runBlocks(1);
        EXPECT_EQ(bench.discreteOutput(0).size(), 1u) << "same value";

        bench.setParameter(Variable::Value, 9);
        bench.setParameter(Variable::Value, 7);
        bench.runBlocks(1);
        EXPECT_EQ(bench.discreteOutput(0).size(), 1u) << "changed and changed back";

        // A restart forgets what was sent, so the unchanged 7 goes out again. Five blocks of 8
        // have run by then, which puts the event at offset 40.
        v.stop();
        v.start();
        bench.runBlocks(1);
        ASSERT_EQ(bench.discreteOutput(0).size(), 2u);
        EXPECT_EQ(bench.discreteOutput(0)[1].offset, 40u) << "at the first block after the start";

        // A connection change on the output also makes the unchanged value go out once more.
        v.connectionStateChanged(1, 0, true);
        bench.runBlocks(1);
        EXPECT_EQ(bench.discreteOutput(0).size(), 3u) << "cable taken off";
    }
}
#endif

} // namespace variable_test
} // namespace tarvik
