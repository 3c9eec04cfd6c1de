/*
 * Checks a two-input arithmetic module by running the same operands through its block, step and
 * event processing and comparing each result with a reference function. A shared helper builds the
 * module, feeds the operands and returns the results by index, so one table serves all paths.
 * Further cases call the operator function directly, switch on output clipping, or place events by
 * hand to check how the two inputs are paired in time. The event checks are compiled only when the
 * discrete form is built in.
 */
#include "modules/math/BinaryOperator.h"

#include "modules/math/MathPaths.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace {

using test::MathPaths;
using test::ModuleBench;
using test::runMathPaths;
using test::sameSample;

// Gives the path helper a way to build its own modules; the argument goes straight to the
// constructor, which selects the audio or the discrete form.
Nodlet* makeBinaryOperator(int discrete)
{
    return new BinaryOperator(discrete);
}

// Every operator on a table of operand pairs, on the block, step and event
// paths, against the standard library; where the operator is undefined the
// audio paths give the stand-in and the event path sends nothing.
TEST(BinaryOperator, EveryOperatorAgainstTheStandardLibraryOnEveryPath)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The two lists are read by column and must stay equally long. They cover zero divisors (1 and
    // 0, 0 and 0), negative operands, equal magnitudes with opposite signs (-2 and 2), very large
    // values and infinity.
    const std::vector<double> a = {1, -7, 2.5, 0, 1, 1, -2, 3, 0.5, -0.25, 1e30, inf, 2, -3};
    const std::vector<double> b = {0, 3, -1.5, 0, -1, 2, 2, 3, 4, 0.5, 1e30, 2, 0.5, -2};
    struct Reference {
        int op;
        double (*f)(double, double);
        bool (*undefined)(double, double);
    };
    const auto never = [](double, double) { return false; };
    const Reference references[] = {
        {BinaryOperator::Add, [](double x, double y) { return x + y; }, never},
        {BinaryOperator::Subtract, [](double x, double y) { return x - y; }, never},
        {BinaryOperator::Multiply, [](double x, double y) { return x * y; }, never},
        {BinaryOperator::Divide, [](double x, double y) { return x / y; }, [](double, double y) { return y == 0; }},
        {BinaryOperator::Modulo, [](double x, double y) { return std::fmod(x, y); }, never},
        {BinaryOperator::Power, [](double x, double y) { return std::pow(x, y); }, never},
        {BinaryOperator::Min, [](double x, double y) { return std::fmin(x, y); }, never},
        {BinaryOperator::Max, [](double x, double y) { return std::fmax(x, y); }, never},
        {BinaryOperator::Loudest, [](double x, double y) { return std::fabs(x) > std::fabs(y) ? x : y; }, never},
        {BinaryOperator::Quietest, [](double x, double y) { return std::fabs(x) > std::fabs(y) ? y : x; }, never},
        {BinaryOperator::Atan2, [](double x, double y) { return std::atan2(x, y); },
         [](double x, double y) { return x == 0 || y == 0; }},
    };
    for (const Reference& r : references) {
        SCOPED_TRACE(BinaryOperator::label(r.op));
        const MathPaths paths = runMathPaths(makeBinaryOperator, {a, b}, {{BinaryOperator::Operator, r.op}});
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(testing::Message() << a[i] << ", " << b[i]);
            const bool undefined = r.undefined(a[i], b[i]);
            // The reference gets the operands after conversion to the sample type, so both sides
            // start from the same rounding.
            const double x = double(Sample(a[i])), y = double(Sample(b[i]));
            const double expected = undefined ? (r.op == BinaryOperator::Divide ? 1.0 : 0.0) : r.f(x, y);
            // Some references are NaN, such as fmod(1, 0), and NaN never compares equal to itself,
            // so a plain equality check could not be used here.
            EXPECT_TRUE(sameSample(paths.block[i], expected)) << "block " << paths.block[i];
            EXPECT_TRUE(sameSample(paths.step[i], expected)) << "step " << paths.step[i];
#ifdef NODLET_DISCRETE
            EXPECT_EQ(paths.events.count(i), undefined ? 0u : 1u);
            // The count is tested again because looking up a missing event would throw and hide
            // the remaining cases.
            if (!undefined && paths.events.count(i)) {
                EXPECT_TRUE(sameSample(paths.events.at(i), expected)) << "event " << paths.events.at(i);
            }
#endif
        }
    }
}

// Fixes the results that are easy to change by accident. With -2 and 2 the magnitudes tie, so
// Loudest gives the second operand, 2, and Quietest the first, -2. Modulo keeps the sign of the
// dividend: -7 by 3 is -1. Atan2 takes the first operand as y, so 1 and -1 give 3/4 of pi.
TEST(BinaryOperator, SettledCases)
{
    const struct {
        int op;
        double a, b, result;
    } cases[] = {
        {BinaryOperator::Divide, 0, 0, 1.0},       {BinaryOperator::Atan2, 1, 0, 0.0},
        {BinaryOperator::Atan2, 1, -1, 3 * M_PI / 4}, {BinaryOperator::Modulo, -7, 3, -1},
        {BinaryOperator::Loudest, -2, 2, 2},       {BinaryOperator::Quietest, -2, 2, -2},
        {BinaryOperator::Min, 4, 4, 4},            {BinaryOperator::Max, -1, -1, -1},
    };
    for (const auto& c : cases) {
        bool defined = true;
        EXPECT_DOUBLE_EQ(BinaryOperator::apply(c.op, c.a, c.b, defined), c.result) << c.op << " " << c.a << " " << c.b;
    }
}

// 3 x 2 = 6 is held at 1 and -3 x 2 = -6 at -1, while 0.25 x 2 = 0.5 lies inside the bounds and
// passes unchanged.
TEST(BinaryOperator, ClipBoundsTheAudioResult)
{
    for (double a : {3.0, -3.0}) {
        const MathPaths paths = runMathPaths(makeBinaryOperator, {{a, 0.25}, {2.0, 2.0}},
                                             {{BinaryOperator::Operator, BinaryOperator::Multiply},
                                              {BinaryOperator::ClipOutput, 1}});
        EXPECT_EQ(paths.block[0], a > 0 ? 1.0 : -1.0);
        EXPECT_EQ(paths.step[0], a > 0 ? 1.0 : -1.0);
        EXPECT_EQ(paths.block[1], 0.5);
#ifdef NODLET_DISCRETE
        EXPECT_EQ(paths.events.at(0), a * 2.0) << "the discrete form never clips";
#endif
    }
}

#ifdef NODLET_DISCRETE
// Events combine the newest value of each input: nothing until both have
// delivered, simultaneous events make one result, a zero divisor none.
TEST(BinaryOperator, DiscreteFormPairsTheNewestValues)
{
    ModuleBench bench(48000, 64);
    BinaryOperator& op = bench.load(new BinaryOperator(1));
    // The discrete form has no clip parameter at all, so looking it up gives null.
    EXPECT_EQ(op.getParameter(BinaryOperator::ClipOutput), nullptr);
    EXPECT_FALSE(op.hasFlags(Nodlet::FlagStepByStep));
    bench.setParameter(BinaryOperator::Operator, BinaryOperator::Divide);
    // Traced: 6 waits alone at 10; 6 / 2 = 3 at 20; 8 / 2 = 4 at 30; at 100 both inputs change and
    // only 5 / 4 = 1.25 is sent, not a mix with an old value. The zero at 120 silences that event
    // and the one at 130, but the 1 received there is kept, so 1 / 0.5 = 2 follows at 140.
    bench.addDiscrete(0, 10, 6);
    bench.addDiscrete(1, 20, 2);
    bench.addDiscrete(0, 30, 8);
    bench.addDiscrete(0, 100, 5);
    bench.addDiscrete(1, 100, 4);
    bench.addDiscrete(1, 120, 0);
    bench.addDiscrete(0, 130, 1);
    bench.addDiscrete(1, 140, 0.5);
    // Three blocks of 64 samples reach offset 191; two would stop at 127, before the last event.
    bench.runBlocks(3);
    const std::vector<std::pair<uint32_t, double>> expected = {{20, 3}, {30, 4}, {100, 1.25}, {140, 2}};
    // A fatal check, because the loop below indexes the output by the expected count.
    ASSERT_EQ(bench.discreteOutput(0).size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(bench.discreteOutput(0)[i].offset, expected[i].first);
        EXPECT_EQ(bench.discreteOutput(0)[i].value, expected[i].second);
        EXPECT_EQ(bench.discreteOutput(0)[i].kind, 0);
    }
}
#endif

} // namespace
} // namespace tarvik
