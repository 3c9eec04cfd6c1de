/*
 * Checks an accumulator, a change detector and two allpass filters against values worked out by
 * hand. Modules can run block by block or sample by sample; where both ways are tested, they must
 * give the same outputs. Results are compared exactly where the arithmetic allows it and with a
 * tolerance elsewhere. For the second allpass the order of calls matters: a block only notes the
 * line size it wants, the idle pass has to follow, and the longer line is checked after one more
 * block.
 */
#include "support/BlockStepCheck.h"
#include "support/ModuleBench.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/generators/Accum.h"
#include "modules/generators/AllpassFilters.h"
#include "modules/generators/Change.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace tarvik::test {
namespace accumchangeallpasstest {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// An otherwise silent signal of n samples; at must be below n.
std::vector<Sample> impulseAt(size_t n, size_t at)
{
    std::vector<Sample> x(n, 0);
    x[at] = 1;
    return x;
}

// Accum

TEST(AccumModule, LoopsAddedValuesIntoTheRangeOnBothPaths)
{
    // The bounds may arrive in either order, so the swapped run expects the same output. The upper
    // bound is not part of the range: 0.75 + 0.25 = 1 becomes 0, and the wrap output is 1 on that
    // sample only. Steps of 0.25 are exact in binary, so plain equality works.
    for (bool swapped : {false, true}) {
        ModuleBench blocks(48000, 8), steps(48000, 8);
        for (ModuleBench* b : {&blocks, &steps}) {
            b->load(new Accum());
            b->setParameter(Accum::LoopValues, 1);
            b->setInputConstant(Accum::Value, 0.25);
            b->setInputConstant(Accum::LowerBound, swapped ? 1 : 0);
            b->setInputConstant(Accum::HigherBound, swapped ? 0 : 1);
        }
        ModuleBench::runBoth(blocks, steps, 1);
        const std::vector<Sample> want = {0.25, 0.5, 0.75, 0, 0.25, 0.5, 0.75, 0};
        const std::vector<Sample> wraps = {0, 0, 0, 1, 0, 0, 0, 1};
        EXPECT_EQ(blocks.output(Accum::AccumValue), want);
        EXPECT_EQ(blocks.output(Accum::WrapAround), wraps);
        ModuleBench::expectSameOutputs(blocks, steps);
    }
}

// The value goes in and comes back through the same variable; wrapped is the return value.
struct FoldCase {
    double value, a, b;
    double want;
    bool wrapped;
};

TEST(AccumModule, FoldTakesAnyDistanceAtOnce)
{
    // The bounds 3 and -1 span a width of 4, so 5 becomes 1. A range without width gives its bound
    // and reports no wrap, while infinity and NaN go to the lower bound and do report one. 1e15 +
    // 0.5 would keep a loop that subtracts the width busy for 1e15 turns. Adding 1 to -1e-17
    // rounds to exactly 1, which is outside the range, so the result must be 0.
    const std::vector<FoldCase> cases = {
        {0.5, 0, 1, 0.5, false},       {3.5, 0, 1, 0.5, true},         {-0.25, 0, 1, 0.75, true},
        {1.0, 0, 1, 0.0, true},        {1e15 + 0.5, 0, 1, 0.5, true},  {-7, 2, 2, 2, false},
        {5, 3, -1, 1, true},           {INFINITY, 0, 1, 0, true},      {kNaN, 0, 1, 0, true},
        {0.5, kNaN, 1, 0.5, false},    {-1e-17, 0, 1, 0, true},
    };
    for (const FoldCase& c : cases) {
        double v = c.value;
        const bool wrapped = Accum::fold(v, c.a, c.b);
        EXPECT_EQ(v, c.want) << c.value << " in " << c.a << ", " << c.b;
        EXPECT_EQ(wrapped, c.wrapped) << c.value;
        // With a NaN as first bound, std::min returns that NaN and the comparison is false, hence
        // the separate test.
        EXPECT_TRUE(v >= std::min(c.a, c.b) || std::isnan(c.a)) << c.value;
    }
}

// Two samples tell a running result from a restarted one: adding 2 to 3 gives 7 after two samples,
// but 5 if the reset is held and each sample starts again from 3.
struct OperationCase {
    int operation;
    Sample value;
    Sample reset;
    double want;  // after two samples from start 3
};

TEST(AccumModule, OperationsResetsAndTheTinyDivisor)
{
    // A reset input of 1 restarts the sum, but neither 0.99 nor 2 does. Dividing by -2 twice gives
    // 3 / 4 = 0.75.
    const std::vector<OperationCase> cases = {
        {Accum::Add, 2, 1, 5},           // reset held: start + value on every sample
        {Accum::Add, 2, 0.99f, 7},       // not a reset
        {Accum::Add, 2, 2, 7},
        {Accum::Subtract, 2, 0, -1},
        {Accum::Multiply, 2, 0, 12},
        {Accum::Divide, 0, 0, 3},         // divisors within 5e-10 change nothing
        {Accum::Divide, 1e-10f, 0, 3},
        {Accum::Divide, -2, 0, 0.75},
    };
    for (const OperationCase& c : cases) {
        ModuleBench bench(48000, 2);
        bench.load(new Accum());
        bench.setParameter(Accum::AccumulationType, c.operation);
        bench.setInputConstant(Accum::StartValue, 3);
        bench.setInputConstant(Accum::Value, c.value);
        bench.setInputConstant(Accum::ResetToStart, c.reset);
        bench.runBlocks(1);
        EXPECT_FLOAT_EQ(bench.output(Accum::AccumValue)[1], c.want) << c.operation << " " << c.value;
    }
    // -1e-9 is outside the dead band: divided.
    ModuleBench bench(48000, 2);
    auto& accum = bench.load(new Accum());
    bench.setParameter(Accum::AccumulationType, Accum::Divide);
    bench.setInputConstant(Accum::StartValue, 3);
    bench.setInputConstant(Accum::Value, -1e-9f);
    bench.runSamples(1);  // the step path ignores the start value: 0 / x
    EXPECT_EQ(accum.runningValue(), 0.0);
    // Inputs are indexed from the start of the run: the 0 belongs to the sample already run and
    // the reset falls on the second one.
    bench.setInput(Accum::ResetToStart, {0, 1});
    bench.runSamples(1);
    // The expected value uses the divisor as rounded to float, and the tolerance of 3e6 is a
    // thousandth of the result's size.
    EXPECT_NEAR(accum.runningValue(), 3 / double(-1e-9f), 1e-3 * 3e9);
}

// Change

TEST(ChangeModule, SampleVersionComparesWithThePreviousSample)
{
    // The output is the sign of the step from the previous sample. NaN is neither above nor below
    // -2, so it gives 0.
    for (bool stepPath : {false, true}) {
        ModuleBench bench(48000, 8);
        bench.load(new Change(0));
        bench.setInput(Change::ValueInput, {0, 0, 1, 1, 0.5, 0.5, -2, Sample(kNaN)});
        if (stepPath)
            bench.runSamples(8);
        else
            bench.runBlocks(1);
        EXPECT_EQ(bench.output(0), (std::vector<Sample>{0, 0, 1, 0, -1, 0, -1, 0}));
    }
    // The reference starts at 0, so a constant other than 0 counts as one change on its first
    // sample and as none afterwards.
    for (Sample first : {Sample(0.5), Sample(-0.5)}) {
        ModuleBench bench(48000, 8);
        bench.load(new Change(0));
        bench.setInputConstant(0, first);
        bench.runBlocks(1);
        EXPECT_EQ(bench.output(0)[0], first > 0 ? 1 : -1);
        EXPECT_EQ(bench.output(0)[1], 0);
    }
}

#ifdef NODLET_DISCRETE
// The events are written straight into the module's input list and process is called directly. The
// outputs must have kind 0 and an empty payload, so the 9 set on each input shows whether an event
// was merely copied.
TEST(ChangeModule, DiscreteVersionSendsOnlyDirectionsOfValueEvents)
{
    ModuleBench bench(48000, 64);
    auto& change = bench.load(new Change(1));
    EXPECT_EQ(change.getTypeId(), "com.tarvik.discrete.Change");
    EXPECT_FALSE(change.hasFlags(Nodlet::FlagStepByStep));
    auto& in = change.getDiscreteInputEvents(0);
    const auto event = [](int32_t kind, uint32_t offset, double value) {
        DiscreteEvent e;
        e.kind = kind;
        e.offset = offset;
        e.value = value;
        e.payload[0] = 9;
        return e;
    };
    // The first ever event (3) only sets the reference; another kind at 25
    // carries 100 but changes nothing.
    in = {event(0, 0, 3), event(0, 10, 3), event(0, 20, 5), event(4, 25, 100), event(0, 30, 2)};
    change.process();
    const auto& out = change.getDiscreteOutputEvents(0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].offset, 20u);
    EXPECT_EQ(out[0].value, 1.0);
    EXPECT_EQ(out[0].payload[0], 0);
    EXPECT_EQ(out[0].kind, 0);
    EXPECT_EQ(out[1].offset, 30u);
    EXPECT_EQ(out[1].value, -1.0);
}
#endif

// Allpass Filter

TEST(AllpassFilterModule, ZeroCoefficientIsDelayMinusInput)
{
    // With a coefficient of 0 nothing is fed back and the output is x[n - 48] - x[n], since 1 ms
    // at 48000 is 48 samples. The first 48 outputs read an empty delay line, which leaves -x[n].
    ModuleBench blocks(48000, 64), steps(48000, 64);
    const std::vector<Sample> x = noiseSignal(256, 5);
    for (ModuleBench* b : {&blocks, &steps}) {
        b->load(new AllpassFilter());
        b->setParameter(AllpassFilter::Coefficient, 0);
        b->setInput(AllpassFilter::Input, x);
        b->setInputConstant(AllpassFilter::DelayTime, 1);
    }
    ModuleBench::runBoth(blocks, steps, 4);
    const auto& y = blocks.output(0);
    for (size_t n = 0; n < x.size(); ++n)
        ASSERT_EQ(y[n], (n >= 48 ? x[n - 48] : Sample(0)) - x[n]) << n;
    ModuleBench::expectSameOutputs(blocks, steps);
}

// The length is kept between 2 samples and 47999, one less than a second at this rate. 0.01 ms
// would be 0.48 samples and is raised to 2, and 5000 ms is cut to 47999. NaN takes the lower
// limit.
TEST(AllpassFilterModule, DelayInputsOutsideTheBufferAreHeldInside)
{
    const std::vector<std::pair<double, int32_t>> cases = {
        {0, 2}, {-5, 2}, {0.01, 2}, {kNaN, 2}, {5000, 47999}, {1e300, 47999}, {INFINITY, 47999}, {-INFINITY, 2},
        {10, 480},
    };
    for (const auto& [ms, want] : cases) {
        ModuleBench bench(48000, 16);
        auto& filter = bench.load(new AllpassFilter());
        bench.setInputConstant(AllpassFilter::DelayTime, static_cast<Sample>(ms));
        bench.setInput(AllpassFilter::Input, impulseAt(16, 0));
        bench.runBlocks(1);
        EXPECT_EQ(filter.delayLength(), want) << ms;
        if (want == 2) {
            // g = 0.5: -x, then w delayed by 2.
            EXPECT_EQ(bench.output(0)[0], -1);
            EXPECT_EQ(bench.output(0)[2], 1);
        }
    }
}

// Allpass Filter 2

// The module's impulse response for a constant delay input.
std::vector<double> impulseResponse(double delay, size_t n)
{
    ModuleBench bench(48000, 64);
    bench.load(new AllpassFilter2());
    bench.setInput(AllpassFilter2::Input, impulseAt(n, 0));
    bench.setInputConstant(AllpassFilter2::DelayLength, static_cast<Sample>(delay));
    // Only whole blocks are run, so n has to be a multiple of 64, as 64 and 1024 are.
    bench.runBlocks(n / 64);
    return {bench.output(0).begin(), bench.output(0).end()};
}

// Sums h[k] * e^(-i * omega * k), with omega in radians per sample. The response must have died
// away by its last entry, because whatever comes later is missing from the sum.
double magnitudeAt(const std::vector<double>& h, double omega)
{
    std::complex<double> sum = 0;
    for (size_t k = 0; k < h.size(); ++k)
        sum += h[k] * std::polar(1.0, -omega * double(k));
    return std::abs(sum);
}

// An allpass changes phase but not magnitude, so the module's magnitude must equal that of the
// four spline weights alone. Its extra sample of delay is phase too and needs no place in the
// spline list.
TEST(AllpassFilter2Module, WholeDelayIsOneSampleLateAndFractionsChangeOnlyPhase)
{
    const auto whole = impulseResponse(10.0, 64);
    for (size_t k = 0; k < whole.size(); ++k)
        EXPECT_EQ(whole[k], k == 11 ? 1.0 : 0.0) << k;

    // Catmull-Rom weights of the four neighbours at 0.3, delays 9 .. 12.
    const double t = 0.3;
    // The index is the delay in samples, hence the nine leading zeros. At 0.3 the weights are
    // -0.0735, 0.8155, 0.2895 and -0.0315, which add up to 1.
    const std::vector<double> spline = {
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        -0.5 * t + t * t - 0.5 * t * t * t,
        1 - 2.5 * t * t + 1.5 * t * t * t,
        0.5 * t + 2 * t * t - 1.5 * t * t * t,
        -0.5 * t * t + 0.5 * t * t * t,
    };
    const auto h = impulseResponse(10.3, 1024);
    for (double f : {0.01, 0.1, 0.2, 0.3, 0.45}) {
        const double omega = 2 * std::numbers::pi * f;
        // The bound is 1e-9 for double samples and 1e-5 for float ones.
        EXPECT_NEAR(magnitudeAt(h, omega), magnitudeAt(spline, omega), 1e-9 * (sizeof(Sample) == 8 ? 1 : 1e4))
            << "at " << f << " of the rate";
    }
}

TEST(AllpassFilter2Module, LongerDelaysGrowTheLineInTheIdlePassOnlyUpToTheCap)
{
    ModuleBench bench(48000, 64);
    auto& filter = bench.load(new AllpassFilter2());
    EXPECT_EQ(filter.lineSize(), AllpassFilter2::kInitialSize);
    // A wanted size of 0 means that the present line is long enough. Otherwise it is a power of
    // two that holds the delay, 262144 for 200000, and never more than 4194304, even for an
    // infinite delay.
    struct GrowthCase {
        double delay;
        uint32_t wanted;
    };
    const std::vector<GrowthCase> cases = {
        {131068, 0}, {200000, 262144}, {4194000, 4194304}, {1e30, 4194304}, {INFINITY, 4194304}, {kNaN, 0},
    };
    for (const GrowthCase& c : cases) {
        ModuleBench b(48000, 64);
        auto& f = b.load(new AllpassFilter2());
        b.setInputConstant(AllpassFilter2::DelayLength, static_cast<Sample>(c.delay));
        b.setInput(AllpassFilter2::Input, noiseSignal(128, 3));
        b.runBlocks(1);
        EXPECT_EQ(f.wantedSize(), c.wanted) << c.delay;
        EXPECT_EQ(f.lineSize(), AllpassFilter2::kInitialSize) << "grown on the audio thread";
        for (Sample y : b.output(0))
            ASSERT_TRUE(std::isfinite(y));
        b.runIdle();
        b.runBlocks(1);
        EXPECT_EQ(f.lineSize(), c.wanted ? c.wanted : AllpassFilter2::kInitialSize) << c.delay;
        // Frees count as well as allocations: the replaced line must not be released while a block
        // is processed.
        EXPECT_EQ(b.processingAllocations() + b.processingFrees(), 0u);
    }

    // Stop frees the line; start begins again with an empty one.
    filter.stop();
    EXPECT_EQ(filter.lineSize(), 0u);
    filter.start();
    EXPECT_EQ(filter.lineSize(), AllpassFilter2::kInitialSize);
}

TEST(AllpassFilter2Module, DelayBeyondTheLineReadsTheLongestItHolds)
{
    // An impulse under a delay of 200000 before the line has grown comes
    // out at the longest delay of the 131072 ring (131069 + the allpass's
    // one sample), not at some wrapped position.
    ModuleBench bench(48000, 4096);
    bench.load(new AllpassFilter2());
    bench.setInput(AllpassFilter2::Input, impulseAt(8, 0));
    bench.setInputConstant(AllpassFilter2::DelayLength, 200000.0f);
    // 33 blocks of 4096 are 135168 samples, enough to reach 131070. No idle pass runs in between,
    // so the line keeps its initial size throughout.
    bench.runBlocks(33);
    const auto& y = bench.output(0);
    for (size_t k = 0; k < y.size(); ++k) {
        if (y[k] != 0) {
            EXPECT_EQ(k, 131070u);
        }
    }
}

} // namespace accumchangeallpasstest
} // namespace tarvik::test
