/*
 * Feeds pairs of numbers to the logic operator and the gate and holds each processing path to one
 * truth table. The operator answers 1 or 0, while the gate uses the same condition to choose
 * between two further inputs. Separate tests cover what the table leaves out: gate values that
 * change from sample to sample, and events that reach one input before the other.
 */
#include "modules/math/logic/BinaryLogicOperator.h"
#include "modules/math/logic/LogicCondition.h"
#include "modules/math/logic/LogicGate.h"

#include "modules/math/MathPaths.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

using test::MathPaths;
using test::ModuleBench;
using test::runMathPaths;

// Each condition on a table of pairs, through the logic operator's block,
// step and event paths and the gate's block and step paths.
TEST(LogicModules, ConditionsOnEveryPath)
{
    const std::vector<double> a = {0, 1, 0, 1, 2, 2, 0.5, 0.5, -1, 3};
    const std::vector<double> b = {0, 0, 1, 1, 3, 2, -3, 0, -1, 2};
    // Rows follow the numbering of the operators and columns the pairs, so a new operator needs a
    // row here or the loop reads past the table. And, Or, NAND and NOR take any non-zero number as
    // true, so 0.5 And -3 holds. XOR and XNOR compare the numbers themselves: 2 XOR 3 gives 1
    // although both are non-zero.
    const std::vector<std::vector<int>> holds = {
        /* <    */ {0, 0, 1, 0, 1, 0, 0, 0, 0, 0},
        /* <=   */ {1, 0, 1, 1, 1, 1, 0, 0, 1, 0},
        /* >    */ {0, 1, 0, 0, 0, 0, 1, 1, 0, 1},
        /* >=   */ {1, 1, 0, 1, 0, 1, 1, 1, 1, 1},
        /* ==   */ {1, 0, 0, 1, 0, 1, 0, 0, 1, 0},
        /* !=   */ {0, 1, 1, 0, 1, 0, 1, 1, 0, 1},
        /* And  */ {0, 0, 0, 1, 1, 1, 1, 0, 1, 1},
        /* Or   */ {0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        /* XOR  */ {0, 1, 1, 0, 1, 0, 1, 1, 0, 1},
        /* NAND */ {1, 1, 1, 0, 0, 0, 0, 1, 0, 0},
        /* NOR  */ {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        /* XNOR */ {1, 0, 0, 1, 0, 1, 0, 0, 1, 0},
    };
    // The gate passes t when the condition holds and f otherwise. Neither is 0 or 1, so a gate
    // that sent the bare result would fail.
    const std::vector<double> t(a.size(), 5.0), f(a.size(), -5.0);
    for (int op = 0; op < LogicCondition::kCount; ++op) {
        SCOPED_TRACE(LogicCondition::label(op));
        const MathPaths logic =
            runMathPaths([](int discrete) { return new BinaryLogicOperator(discrete); }, {a, b}, {{0, op}});
        const MathPaths gate = runMathPaths([](int) { return new LogicGate; }, {a, b, t, f}, {{0, op}});
        for (size_t i = 0; i < a.size(); ++i) {
            const double expected = holds[size_t(op)][i];
            EXPECT_EQ(logic.block[i], expected) << a[i] << ", " << b[i];
            EXPECT_EQ(logic.step[i], expected) << a[i] << ", " << b[i];
            EXPECT_EQ(gate.block[i], expected ? 5.0 : -5.0) << a[i] << ", " << b[i];
            EXPECT_EQ(gate.step[i], expected ? 5.0 : -5.0) << a[i] << ", " << b[i];
#ifdef NODLET_DISCRETE
            // Every pair needs its own event even when the result repeats, as for == at pairs 6
            // and 7. The check also keeps at() from throwing.
            ASSERT_EQ(logic.events.count(i), 1u);
            EXPECT_EQ(logic.events.at(i), expected) << a[i] << ", " << b[i];
#endif
        }
    }
}

// The gate passes its value inputs sample by sample, not latched.
TEST(LogicModules, GatePassesValuesSampleBySample)
{
    const MathPaths gate = runMathPaths([](int) { return new LogicGate; },
                                        {{0.3, 0.3, 0.2, 0.3}, {0.2, 0.2, 0.2, 0.2}, {5, 6, 7, 8}, {-5, -6, -7, -8}},
                                        {{LogicGate::Operator, LogicCondition::Greater}});
    // 0.2 > 0.2 does not hold, so the third sample takes -7 from the other input. Values latched
    // at the first sample would give 5 in place of 6 and 8.
    EXPECT_EQ(gate.block, (std::vector<double>{5, 6, -7, 8}));
    EXPECT_EQ(gate.step, gate.block);
}

#ifdef NODLET_DISCRETE
TEST(LogicModules, DiscreteOperatorWaitsForBothInputs)
{
    ModuleBench bench(48000, 64);
    bench.load(new BinaryLogicOperator(1));
    bench.setParameter(BinaryLogicOperator::Operator, LogicCondition::Less);
    bench.addDiscrete(0, 5, 1);
    // The 1 that arrived at 5 sends nothing but is kept into the second block, where 1 < 2 gives
    // the first event at 70. At 80 the held 2 is compared with 3, and the false result is sent as
    // 0.
    bench.addDiscrete(1, 70, 2);
    bench.addDiscrete(0, 80, 3);
    bench.runBlocks(2);
    ASSERT_EQ(bench.discreteOutput(0).size(), 2u);
    EXPECT_EQ(bench.discreteOutput(0)[0].offset, 70u);
    EXPECT_EQ(bench.discreteOutput(0)[0].value, 1.0);
    EXPECT_EQ(bench.discreteOutput(0)[1].offset, 80u);
    EXPECT_EQ(bench.discreteOutput(0)[1].value, 0.0);
}
#endif

} // namespace
} // namespace tarvik
