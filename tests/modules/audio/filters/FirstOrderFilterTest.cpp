/*
 * Checks the first-order filter's six kinds through its block form and its single-sample form,
 * which must agree exactly. Two helpers build a fresh filter for each run, so their results depend
 * only on kind, signal and frequency. Other tests keep one filter alive to look at its states and
 * at the number of coefficient computations. Frequencies outside a kind's range and samples that
 * are not finite must be limited or replaced before they reach a state.
 */
#include "modules/audio/filters/FirstOrderFilter.h"

#include "support/BlockStepCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace {

constexpr double kFirstOrderRate = 44100.0;

std::vector<Sample> firstOrderNoise(size_t n)
{
    return test::noiseSignal(n, 12345);
}

// The output has the input's length, and f must hold one frequency per sample of x.
std::vector<Sample> runBlock(int kind, const std::vector<Sample>& x, const std::vector<Sample>& f)
{
    FirstOrderFilter filter;
    filter.setSampleRate(kFirstOrderRate);
    filter.setKind(kind);
    std::vector<Sample> y(x.size());
    filter.process(x.data(), f.data(), y.data(), static_cast<uint32_t>(x.size()));
    return y;
}

// The same setup as runBlock, so a difference between the two comes from the processing form
// alone.
std::vector<Sample> runSteps(int kind, const std::vector<Sample>& x, const std::vector<Sample>& f)
{
    FirstOrderFilter filter;
    filter.setSampleRate(kFirstOrderRate);
    filter.setKind(kind);
    std::vector<Sample> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = filter.step(x[i], f[i]);
    return y;
}

TEST(FirstOrderFilter, BlockAndStepAgreeAtConstantFrequency)
{
    const auto x = firstOrderNoise(256);
    // Kind 3 only inside its working range (above a quarter, below half).
    for (int kind = 0; kind < 6; ++kind) {
        // At 44100 Hz the range of kind 3 runs from 11025 to 22050 Hz.
        const double freq = kind == 3 ? 15000.0 : 1000.0;
        const std::vector<Sample> f(x.size(), static_cast<Sample>(freq));
        const auto block = runBlock(kind, x, f);
        const auto steps = runSteps(kind, x, f);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(block[i], steps[i]) << "kind " << kind << " sample " << i;
    }
}

TEST(FirstOrderFilter, LowPassesKeepDcAndHighPassesRemoveIt)
{
    // 20000 samples of a constant 1 let each filter settle, so the last output is its gain at zero
    // frequency.
    const std::vector<Sample> x(20000, 1);
    struct Case {
        int kind;
        double freq;
        double dc;
        double tolerance;
    };
    // The one-zero high-pass only reaches a zero at DC near a quarter of the rate.
    const Case cases[] = {{0, 500, 0, 1e-4}, {1, 500, 1, 1e-4}, {2, 20000, 0, 1e-3}, {2, 0, 0.7071, 1e-3},
                          {3, 15000, 1, 1e-4}, {4, 500, 0, 1e-4}, {5, 500, 1, 1e-4}};
    for (const auto& c : cases) {
        const std::vector<Sample> f(x.size(), static_cast<Sample>(c.freq));
        const auto y = runBlock(c.kind, x, f);
        EXPECT_NEAR(y.back(), c.dc, c.tolerance) << "kind " << c.kind;
    }
}

TEST(FirstOrderFilter, OnePoleHighPassAtZeroHertzHoldsItsState)
{
    FirstOrderFilter filter;
    filter.setSampleRate(kFirstOrderRate);
    filter.setKind(0);
    for (int i = 0; i < 50; ++i)
        filter.step(1, 1000);
    // 50 steps at 1000 Hz bring the state to about 0.999.
    const Sample held = filter.outputState();
    ASSERT_GT(held, 0.5);
    // At 0 Hz the pole coefficient is 1, so the state ignores the input and the output is the
    // input less the held value. The second, identical step shows that the first did not move the
    // state.
    EXPECT_EQ(filter.step(0.25, 0), Sample(0.25) - held);
    EXPECT_EQ(filter.step(0.25, 0), Sample(0.25) - held);
}

TEST(FirstOrderFilter, FrequencyLimitsOfTheOneZeroKinds)
{
    const auto x = firstOrderNoise(64);
    // Compares whole outputs for equality, so two frequencies count as the same only if they lead
    // to the same coefficient throughout.
    auto same = [&](int kind, double a, double b, bool stepwise) {
        const std::vector<Sample> fa(x.size(), static_cast<Sample>(a));
        const std::vector<Sample> fb(x.size(), static_cast<Sample>(b));
        return stepwise ? runSteps(kind, x, fa) == runSteps(kind, x, fb)
                        : runBlock(kind, x, fa) == runBlock(kind, x, fb);
    };
    // Single-precision values near 11025 lie about 0.001 apart, so the exact limits cannot be
    // passed in through a 32-bit frequency signal.
    if (sizeof(Sample) == 8) {
        EXPECT_TRUE(same(2, 20000, kFirstOrderRate / 4 - 0.001, false));
        EXPECT_TRUE(same(3, 100, kFirstOrderRate / 4 + 0.001, false));
    }
    EXPECT_TRUE(same(2, -300, 0, false));
    EXPECT_TRUE(same(2, -300, 0, true));
    // Guards the checks above: if the frequency had no effect at all, they would pass as well.
    EXPECT_FALSE(same(2, 500, 0, false));
    // Above half the rate every kind works at half the rate.
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_TRUE(same(kind, 40000, kFirstOrderRate / 2, false)) << kind;
}

TEST(FirstOrderFilter, BadInputsNeverReachTheState)
{
    const Sample nan = std::numeric_limits<Sample>::quiet_NaN();
    const Sample inf = std::numeric_limits<Sample>::infinity();
    for (int kind = 0; kind < 6; ++kind) {
        std::vector<Sample> x = firstOrderNoise(64);
        std::vector<Sample> f(64, 3000);
        // The bad values come early, so the remaining samples show whether one of them stayed in a
        // recursive state.
        x[5] = nan;
        x[6] = inf;
        f[10] = nan;
        f[11] = -inf;
        f[12] = inf;
        f[13] = 1e30f;
        for (bool stepwise : {false, true}) {
            const auto y = stepwise ? runSteps(kind, x, f) : runBlock(kind, x, f);
            for (size_t i = 0; i < y.size(); ++i)
                ASSERT_TRUE(std::isfinite(y[i])) << "kind " << kind << " sample " << i << " step " << stepwise;
        }
    }
}

// Blocks of 64 with samples that are not finite at block edges and inside,
// also processed in place: every block gives exactly the step-by-step
// samples (which take such a sample as 0).
TEST(FirstOrderFilter, SignalsThatAreNotFiniteGiveTheStepwiseSamplesInEveryBlock)
{
    const Sample nan = std::numeric_limits<Sample>::quiet_NaN();
    const Sample inf = std::numeric_limits<Sample>::infinity();
    // The places are the first sample of all, both sides of the first block edge, two neighbours
    // inside a block, the very last sample, and one in each of the three blocks.
    const std::vector<std::vector<size_t>> placements = {{0}, {63}, {64}, {100, 101}, {191}, {5, 70, 130}};
    // Kind 3 is left out because 1000 Hz lies below its working range.
    for (int kind : {0, 1, 2, 4, 5}) {
        for (const auto& at : placements) {
            for (bool inPlace : {false, true}) {
                std::vector<Sample> x = firstOrderNoise(192);
                // Several bad samples in one signal take turns: NaN first, then plus and minus
                // infinity.
                for (size_t k = 0; k < at.size(); ++k)
                    x[at[k]] = k % 3 == 0 ? nan : k % 3 == 1 ? inf : -inf;
                const std::vector<Sample> f(x.size(), 1000);
                const auto steps = runSteps(kind, x, f);
                FirstOrderFilter filter;
                filter.setSampleRate(kFirstOrderRate);
                filter.setKind(kind);
                // In place, y starts as a copy of the signal and is overwritten block by block. A
                // block must therefore read each input before it writes there, and cannot go back
                // to the original samples afterwards.
                std::vector<Sample> y = inPlace ? x : std::vector<Sample>(x.size());
                for (size_t from = 0; from < x.size(); from += 64)
                    filter.process((inPlace ? y : x).data() + from, f.data() + from, y.data() + from, 64);
                for (size_t i = 0; i < x.size(); ++i)
                    ASSERT_EQ(y[i], steps[i]) << "kind " << kind << " first bad " << at[0] << " sample " << i
                                              << (inPlace ? " in place" : "");
                // A bad sample at index 191 has no later output to spoil, so the states are
                // checked directly.
                EXPECT_TRUE(std::isfinite(filter.outputState()) && std::isfinite(filter.inputState()));
            }
        }
    }
}

TEST(FirstOrderFilter, BilinearHighPassCachesItsCoefficientWithinABlock)
{
    FirstOrderFilter filter;
    filter.setSampleRate(kFirstOrderRate);
    filter.setKind(4);
    const auto x = firstOrderNoise(64);
    std::vector<Sample> y(64);
    const std::vector<Sample> constant(64, 800);
    filter.process(x.data(), constant.data(), y.data(), 64);
    filter.process(x.data(), constant.data(), y.data(), 64);
    // One computation for each block, although the frequency is the same in both.
    EXPECT_EQ(filter.coefficientCount(), 2u);

    std::vector<Sample> moving(64);
    for (size_t i = 0; i < moving.size(); ++i)
        moving[i] = static_cast<Sample>(100 + i);
    filter.process(x.data(), moving.data(), y.data(), 64);
    // 64 different frequencies add 64 computations to the first two.
    EXPECT_EQ(filter.coefficientCount(), 66u);
}

TEST(FirstOrderFilter, NewKindStartsFromSilence)
{
    FirstOrderFilter filter;
    filter.setSampleRate(kFirstOrderRate);
    filter.setKind(5);
    for (int i = 0; i < 10; ++i)
        filter.step(1, 1000);
    // Kind 5 has filled both states by now, so zeros can only come from the change of kind.
    filter.setKind(2);
    EXPECT_EQ(filter.inputState(), 0);
    EXPECT_EQ(filter.outputState(), 0);
    // First one-zero output with s_x = 0 is x / (1 + b).
    const double b = 3.0 - std::sqrt(8.0);
    EXPECT_NEAR(filter.step(1, 0), 1.0 / (1.0 + b), 1e-6);
}

TEST(FirstOrderFilter, UnknownKindWritesNothing)
{
    FirstOrderFilter filter;
    filter.setKind(9);
    // The output starts at 7, a value the input does not contain, so any write would be seen.
    std::vector<Sample> x(8, 1), f(8, 100), y(8, 7);
    filter.process(x.data(), f.data(), y.data(), 8);
    EXPECT_EQ(y, std::vector<Sample>(8, 7));
}

} // namespace
} // namespace tarvik
