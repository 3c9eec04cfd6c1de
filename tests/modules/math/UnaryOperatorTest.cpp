/*
 * Compares UnaryOperator's results on the block, step and event paths with reference values.
 * runMathPaths loads a new module per path through makeUnaryOperator, selects the operation by
 * parameter and returns the outputs by input position. One test takes its references from the
 * standard library, one from a table of special cases, and the last covers output clipping, which
 * limits the audio form and leaves events alone.
 */
#include "modules/math/UnaryOperator.h"

#include "modules/math/MathPaths.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tarvik {
namespace {

using test::MathPaths;
using test::ModuleBench;
using test::runMathPaths;
using test::sameSample;

Nodlet* makeUnaryOperator(int discrete)
{
    return new UnaryOperator(discrete);
}

// The operations the standard library defines directly, against it, on the
// block, step and event paths, over ordinary, boundary and undefined inputs.
TEST(UnaryOperator, FunctionsAgainstTheStandardLibraryOnEveryPath)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> xs = {0, -0.0, 0.5, -0.5, 1, -1, 2.5, -2.7, 3, 0.1, 20, -20, inf, -inf, std::nan("")};
    // Sqrt departs from the library: an input below zero, minus infinity included, gives 0 instead
    // of NaN. NaN is not below zero, so it still gives NaN, as do Asin of 2.5 and Log of -1.
    const struct {
        int op;
        std::function<double(double)> f;
    } references[] = {
        {UnaryOperator::Inversion, [](double x) { return -x; }},
        {UnaryOperator::Abs, [](double x) { return std::fabs(x); }},
        {UnaryOperator::Ceil, [](double x) { return std::ceil(x); }},
        {UnaryOperator::Floor, [](double x) { return std::floor(x); }},
        {UnaryOperator::Square, [](double x) { return x * x; }},
        {UnaryOperator::Cube, [](double x) { return x * x * x; }},
        {UnaryOperator::Sqrt, [](double x) { return x < 0 ? 0.0 : std::sqrt(x); }},
        {UnaryOperator::Exp, [](double x) { return std::exp(x); }},
        {UnaryOperator::Log, [](double x) { return std::log(x); }},
        {UnaryOperator::Log10, [](double x) { return std::log10(x); }},
        {UnaryOperator::Sin, [](double x) { return std::sin(x); }},
        {UnaryOperator::Cos, [](double x) { return std::cos(x); }},
        {UnaryOperator::Tan, [](double x) { return std::tan(x); }},
        {UnaryOperator::Asin, [](double x) { return std::asin(x); }},
        {UnaryOperator::Acos, [](double x) { return std::acos(x); }},
        {UnaryOperator::Atan, [](double x) { return std::atan(x); }},
        {UnaryOperator::Sinh, [](double x) { return std::sinh(x); }},
        {UnaryOperator::Cosh, [](double x) { return std::cosh(x); }},
        {UnaryOperator::Tanh, [](double x) { return std::tanh(x); }},
    };
    for (const auto& r : references) {
        SCOPED_TRACE(UnaryOperator::label(r.op));
        const MathPaths paths = runMathPaths(makeUnaryOperator, {xs}, {{UnaryOperator::Operator, r.op}});
        for (size_t i = 0; i < xs.size(); ++i) {
            // The audio paths see the input after conversion to Sample, so the reference gets the
            // same rounded value; 0.1 changes in a 32-bit build. Events carry doubles, so their
            // reference below takes the input unrounded.
            const double expected = r.f(double(Sample(xs[i])));
            EXPECT_TRUE(sameSample(paths.block[i], expected)) << xs[i] << " block " << paths.block[i];
            EXPECT_TRUE(sameSample(paths.step[i], expected)) << xs[i] << " step " << paths.step[i];
#ifdef NODLET_DISCRETE
            // The lookup with at() throws if no event came out at this position, so a dropped
            // input fails the test too.
            EXPECT_TRUE(sameSample(paths.events.at(i), r.f(xs[i]))) << xs[i] << " event " << paths.events.at(i);
#endif
        }
    }
}

// The operations with rules of their own, per path; inputs that no 32-bit
// integer holds give defined results.
TEST(UnaryOperator, RoundingTruncationAndPrecision)
{
    const double nan = std::nan(""), huge = 1e300;
    // Round differs by path. Blocks take halves away from zero, so -2.5 gives -3, and hold the
    // result to the 32-bit integer range with NaN as 0. Steps take halves upwards, so -2.5 gives
    // -2, and keep NaN and 1e300. Truncate is held to that range on both paths.
    const struct {
        int op;
        // LogicalNot is 1 where the magnitude is under 1 or the input is NaN. Reciprocal gives 0
        // for inputs very close to zero instead of a huge value. The precision rows write the
        // expected value as the whole part plus a count of steps, because 64-bit results are
        // compared exactly: 1.25 is 2.5 tenths past 1, rounded up to 3, while -1.25 rounds its
        // -2.5 tenths up to -2.
        double x, block, step;  // the event path is the step path
    } cases[] = {
        {UnaryOperator::Reciprocal, 5e-10, 0, 0},      {UnaryOperator::Reciprocal, -5e-10, 0, 0},
        {UnaryOperator::Reciprocal, 0, 0, 0},           {UnaryOperator::Reciprocal, 4, 0.25, 0.25},
        {UnaryOperator::Round, 2.5, 3, 3},              {UnaryOperator::Round, -2.5, -3, -2},
        {UnaryOperator::Round, -2.6, -3, -3},           {UnaryOperator::Round, 0.49, 0, 0},
        {UnaryOperator::Round, nan, 0, nan},            {UnaryOperator::Round, huge, 2147483647, huge},
        {UnaryOperator::Truncate, -2.7, -2, -2},        {UnaryOperator::Truncate, nan, 0, 0},
        {UnaryOperator::Truncate, huge, 2147483647, 2147483647},
        {UnaryOperator::Truncate, -huge, -2147483648.0, -2147483648.0},
        {UnaryOperator::LogicalNot, 0.99, 1, 1},        {UnaryOperator::LogicalNot, -0.99, 1, 1},
        {UnaryOperator::LogicalNot, 1, 0, 0},           {UnaryOperator::LogicalNot, -1, 0, 0},
        {UnaryOperator::LogicalNot, nan, 1, 1},         {UnaryOperator::LogicalNot, huge, 0, 0},
        {UnaryOperator::Precision1, 1.25, 1 + 3 * 0.1, 1 + 3 * 0.1},
        {UnaryOperator::Precision1, -1.25, -1 - 2 * 0.1, -1 - 2 * 0.1},
        {UnaryOperator::Precision1, -1.26, -1 - 3 * 0.1, -1 - 3 * 0.1},
        {UnaryOperator::Precision2, 3.14159, 3 + 14 * 0.01, 3 + 14 * 0.01},
        {UnaryOperator::Precision3, 2.0006, 2 + 1 * 0.001, 2 + 1 * 0.001},
        {UnaryOperator::Floor, huge, huge, huge},       {UnaryOperator::Floor, -2.5, -3, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << UnaryOperator::label(c.op) << " of " << c.x);
        // NaN compares false here, so its rows run in both builds.
        if (sizeof(Sample) == 4 && std::fabs(c.x) > 1e38)
            continue;  // not a 32-bit sample
        const MathPaths paths = runMathPaths(makeUnaryOperator, {{c.x}}, {{UnaryOperator::Operator, c.op}});
        EXPECT_TRUE(sameSample(paths.block[0], c.block)) << "block " << paths.block[0];
        EXPECT_TRUE(sameSample(paths.step[0], c.step)) << "step " << paths.step[0];
#ifdef NODLET_DISCRETE
        EXPECT_TRUE(sameSample(paths.events.at(0), c.step)) << "event " << paths.events.at(0);
#endif
    }
}

TEST(UnaryOperator, ClipLimitsTheAudioFormOnly)
{
    // exp(5) is about 148 and is limited to 1, exp(0) is exactly 1, and exp(-2), about 0.135,
    // passes unchanged.
    const MathPaths paths = runMathPaths(makeUnaryOperator, {{5, 0, -2}},
                                         {{UnaryOperator::Operator, UnaryOperator::Exp}, {UnaryOperator::ClipOutput, 1}});
    EXPECT_EQ(paths.block, (std::vector<double>{1, 1, double(Sample(std::exp(-2.0)))}));
    EXPECT_EQ(paths.step[0], 1);
    const MathPaths logs = runMathPaths(makeUnaryOperator, {{0, 3}},
                                        {{UnaryOperator::Operator, UnaryOperator::Log10}, {UnaryOperator::ClipOutput, 1}});
    // log10(0) is minus infinity, so this reaches the lower limit.
    EXPECT_EQ(logs.block[0], -1);
    EXPECT_EQ(logs.step[0], -1);
#ifdef NODLET_DISCRETE
    // Given the same parameters, the event form still sends the unlimited results.
    EXPECT_EQ(paths.events.at(0), std::exp(5.0));
    EXPECT_EQ(logs.events.at(0), -std::numeric_limits<double>::infinity());
#endif
}

} // namespace
} // namespace tarvik
