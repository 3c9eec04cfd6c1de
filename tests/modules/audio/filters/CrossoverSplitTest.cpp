/*
 * Checks a splitter that turns a signal and a per-sample crossover frequency into a low and a high
 * band, with type 0 as the first-order and type 1 as the fifth-order variant. Each test sets the
 * sample rate and type first, then feeds sines or bad values through split, which uses either the
 * block call or the single-sample call. The splitter keeps its filter state and last frequency
 * between calls, and the tests on recomputation depend on that. Levels are judged by peakOfTail,
 * which skips the settling part.
 */
#include "modules/audio/filters/CrossoverSplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace tarvik {
namespace {

constexpr double kRate = 44100.0;

struct Bands {
    std::vector<Sample> low, high;
};

// Needs one frequency in f for each sample of x. The splitter is passed by reference and carries
// its state on, so consecutive calls continue the same stream.
Bands split(CrossoverSplit& s, const std::vector<Sample>& x, const std::vector<Sample>& f, bool stepwise)
{
    // Both bands get their full size up front, since the splitter writes through references or raw
    // pointers.
    Bands b{std::vector<Sample>(x.size()), std::vector<Sample>(x.size())};
    if (stepwise) {
        for (size_t i = 0; i < x.size(); ++i)
            s.step(x[i], f[i], b.low[i], b.high[i]);
    } else {
        s.process(x.data(), f.data(), b.low.data(), b.high.data(), static_cast<uint32_t>(x.size()));
    }
    return b;
}

std::vector<Sample> sine(double freq, size_t n)
{
    std::vector<Sample> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<Sample>(std::sin(2.0 * std::numbers::pi * freq * i / kRate));
    return x;
}

// Reads the second half alone, samples 4096 to 8191 of 8192, to leave out the transient. An empty
// vector gives 0.
double peakOfTail(const std::vector<Sample>& y)
{
    double peak = 0;
    for (size_t i = y.size() / 2; i < y.size(); ++i)
        peak = std::max(peak, std::fabs(double(y[i])));
    return peak;
}

TEST(CrossoverSplit, FirstOrderBandsSumToTheInput)
{
    CrossoverSplit s;
    s.setSampleRate(kRate);
    s.setType(0);
    std::vector<Sample> x = sine(333, 512), f(512);
    // Sweeps from 50 Hz to 50 + 40 * 511 = 20490 Hz, so the sum must hold while the crossover
    // moves within a block.
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = static_cast<Sample>(50.0 + 40.0 * i);
    const auto b = split(s, x, f, false);
    const double tolerance = sizeof(Sample) == 8 ? 1e-15 : 1e-6;
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(b.low[i] + b.high[i], x[i], tolerance) << i;
}

TEST(CrossoverSplit, FirstOrderCoefficientLimits)
{
    CrossoverSplit s;
    s.setSampleRate(kRate);
    // tan(-pi/4) would be -1 at 0 Hz; the expected value stays slightly inside that.
    EXPECT_NEAR(s.firstOrderCoefficient(0), -0.98673550175, 1e-10);
    // Negative and NaN frequencies share the result for 0, and those from 22049 Hz up share one
    // upper limit. The comparisons are exact because the limit applies before the calculation.
    EXPECT_EQ(s.firstOrderCoefficient(-50), s.firstOrderCoefficient(0));
    EXPECT_EQ(s.firstOrderCoefficient(std::numeric_limits<double>::quiet_NaN()), s.firstOrderCoefficient(0));
    EXPECT_EQ(s.firstOrderCoefficient(30000), s.firstOrderCoefficient(22049));
    EXPECT_EQ(s.firstOrderCoefficient(22050), s.firstOrderCoefficient(22049));
    // About tan(pi f T - pi/4): 0 at a quarter of the rate.
    EXPECT_NEAR(s.firstOrderCoefficient(kRate / 4), 0.0, 1e-12);
}

TEST(CrossoverSplit, BothTypesSeparateLowFromHigh)
{
    // low tells which band must carry the sine; the other one must be nearly silent.
    struct Case {
        int type;
        double freq;
        bool low;
    };
    const Case cases[] = {{0, 50, true}, {0, 15000, false}, {1, 100, true}, {1, 10000, false}};
    for (const auto& c : cases) {
        CrossoverSplit s;
        s.setSampleRate(kRate);
        s.setType(c.type);
        const auto x = sine(c.freq, 8192);
        const std::vector<Sample> f(x.size(), 1000);
        const auto b = split(s, x, f, false);
        const double pass = peakOfTail(c.low ? b.low : b.high);
        const double stop = peakOfTail(c.low ? b.high : b.low);
        EXPECT_NEAR(pass, 1.0, 0.05) << c.type << " " << c.freq;
        // A first-order slope leaks about 50/1000 = 0.05 into the high band at 50 Hz, so its limit
        // is 0.1. The fifth-order slope is far steeper and must stay under 0.01.
        EXPECT_LT(stop, c.type == 1 ? 0.01 : 0.1) << c.type << " " << c.freq;
    }
}

TEST(CrossoverSplit, FifthOrderSumIsAnAllpass)
{
    CrossoverSplit s;
    s.setSampleRate(kRate);
    s.setType(1);
    // Below, at and above the 1000 Hz crossover. An allpass shifts phase but keeps amplitude, so
    // the sum is compared by its peak and not sample by sample against the input.
    for (double freq : {200.0, 1000.0, 5000.0}) {
        const auto x = sine(freq, 8192);
        const std::vector<Sample> f(x.size(), 1000);
        const auto b = split(s, x, f, false);
        std::vector<Sample> sum(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            sum[i] = b.low[i] + b.high[i];
        EXPECT_NEAR(peakOfTail(sum), 1.0, 0.01) << freq;
    }
}

TEST(CrossoverSplit, FifthOrderComputesOnlyOnChange)
{
    CrossoverSplit s;
    s.setSampleRate(kRate);
    s.setType(1);
    const auto x = sine(100, 64);
    // A crossover input of 0 from the start still gets coefficients (0.25 Hz).
    std::vector<Sample> f(64, 0);
    split(s, x, f, false);
    // The frequency is unchanged, so this second pass, now by steps, adds no update.
    split(s, x, f, true);
    EXPECT_EQ(s.fifthOrderUpdates(), 1u);
    f.assign(64, 0.1f);
    split(s, x, f, false);
    EXPECT_EQ(s.fifthOrderUpdates(), 2u);
    // NaN never equals itself, so a plain comparison would recompute at each of the 64 steps; the
    // count may rise by one only.
    f.assign(64, std::numeric_limits<Sample>::quiet_NaN());
    split(s, x, f, true);
    EXPECT_EQ(s.fifthOrderUpdates(), 3u);
    // A reset forgets the last frequency, so the same NaN input costs one more update.
    s.reset();
    split(s, x, f, true);
    EXPECT_EQ(s.fifthOrderUpdates(), 4u);
}

TEST(CrossoverSplit, BlockAndStepAgreeAtConstantFrequency)
{
    for (int type : {0, 1}) {
        // Two splitters, so that neither run starts from the other's history.
        CrossoverSplit a, b;
        a.setSampleRate(kRate);
        b.setSampleRate(kRate);
        a.setType(type);
        b.setType(type);
        const auto x = sine(700, 300);
        const std::vector<Sample> f(300, 2000);
        const auto block = split(a, x, f, false);
        const auto steps = split(b, x, f, true);
        EXPECT_EQ(block.low, steps.low) << type;
        EXPECT_EQ(block.high, steps.high) << type;
    }
}

TEST(CrossoverSplit, BadSamplesDoNotLatch)
{
    for (int type : {0, 1}) {
        CrossoverSplit s;
        s.setSampleRate(kRate);
        s.setType(type);
        auto x = sine(700, 100);
        // In a recursive filter a single NaN or infinity would otherwise stay in the state and
        // spoil the samples after it. Here the outputs at the bad samples themselves must be
        // finite too.
        x[3] = std::numeric_limits<Sample>::quiet_NaN();
        x[4] = std::numeric_limits<Sample>::infinity();
        std::vector<Sample> f(100, 1000);
        f[20] = std::numeric_limits<Sample>::infinity();
        const auto b = split(s, x, f, true);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_TRUE(std::isfinite(b.low[i]) && std::isfinite(b.high[i])) << type << " " << i;
    }
}

} // namespace
} // namespace tarvik
