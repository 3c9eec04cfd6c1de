#include "modules/generators/NodletRandom.h"

#include "support/ModuleBench.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace nodlet_random_test {

using test::ModuleBench;
using test::ScriptedRandom;

const std::vector<int32_t> kDraws = {100000000, 2000000000, 5, 1500000000, 777777777, 1234567890, 42};

// Runs the module for count samples on blocks (of 64) or single steps.
std::vector<Sample> run(bool steps, std::vector<Sample> frequency, double amplitude, bool interpolate, size_t count)
{
    ModuleBench bench(48000, 64);
    bench.load(new NodletRandom);
    bench.setParameter(NodletRandom::Interpolate, interpolate);
    bench.setInput(NodletRandom::Frequency, std::move(frequency));
    bench.setInputConstant(NodletRandom::Amplitude, static_cast<Sample>(amplitude));
    if (steps)
        bench.runSamples(count);
    else
        bench.runBlocks(count / 64);
    return bench.output(0);
}

// Without interpolation each draw is held for sr / |f| samples, after a
// first hold of zeros; a negative rate counts by its size, on both paths.
TEST(NodletRandom, HoldsEachDrawForTheHoldLength)
{
    const struct {
        bool steps;
        double frequency;
        double amplitude;
    } cases[] = {{false, 1000, 1}, {true, 1000, 1}, {false, -1000, 1}, {true, -1000, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " " << c.frequency << " " << c.amplitude);
        ScriptedRandom draws(kDraws);
        const std::vector<Sample> frequency(256, Sample(c.frequency));
        const std::vector<Sample> y = run(c.steps, frequency, c.amplitude, false, 256);
        for (size_t i = 0; i < 256; ++i) {
            const double expected = i < 48 ? 0.0 : draws.bipolar(i / 48 - 1) * c.amplitude;
            ASSERT_EQ(y[i], static_cast<Sample>(expected)) << i;
        }
    }
}

// With interpolation each segment from s to t over a hold of 4 samples
// (12 kHz at 48 kHz) outputs s + (t - s) k / 5 for k = 1 .. 4.
TEST(NodletRandom, GlidesInStepsOfOneFifthAtHoldFour)
{
    for (bool steps : {false, true}) {
        SCOPED_TRACE(steps);
        ScriptedRandom draws(kDraws);
        const std::vector<Sample> y = run(steps, std::vector<Sample>(64, 12000), 1, true, 64);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(y[i], 0);
        for (size_t segment = 0; segment < 6; ++segment) {
            const double s = segment == 0 ? 0.0 : draws.bipolar(segment - 1);
            const double t = draws.bipolar(segment);
            for (size_t k = 1; k <= 4; ++k)
                ASSERT_NEAR(y[4 + 4 * segment + k - 1], s + (t - s) * double(k) / 5, 1e-6) << segment << " " << k;
        }
    }
}

// Rate 0, NaN or at least the sample rate in a block's first sample: a new
// draw every sample for the whole block, whatever the later samples say.
TEST(NodletRandom, NoiseAtRateZeroNaNOrTheSampleRate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double first : {0.0, nan, 48000.0, -96000.0}) {
        SCOPED_TRACE(first);
        std::vector<Sample> f(64, 1000);
        f[0] = static_cast<Sample>(first);
        ScriptedRandom draws(kDraws);
        const std::vector<Sample> y = run(false, f, 0.5, false, 64);
        EXPECT_EQ(draws.drawn(), 64u);
        for (size_t i = 0; i < 64; ++i)
            ASSERT_EQ(y[i], static_cast<Sample>(draws.bipolar(i) * 0.5)) << i;
    }
}

// A rate too low for a 32-bit hold length, and (inside a held block) NaN,
// change nothing undefined: the hold carries on as with the steady rate.
// (A NaN step is a noise step.)
TEST(NodletRandom, NaNAndTinyRatesInsideABlockKeepTheHold)
{
    for (bool steps : {false, true}) {
        SCOPED_TRACE(steps);
        std::vector<Sample> steady(192, 1000), odd = steady;
        odd[2] = static_cast<Sample>(1e-30);
        if (!steps) {
            odd[1] = static_cast<Sample>(std::numeric_limits<double>::quiet_NaN());
            odd[50] = static_cast<Sample>(-std::numeric_limits<double>::quiet_NaN());
        }
        std::vector<Sample> expected, got;
        {
            ScriptedRandom draws(kDraws);
            expected = run(steps, steady, 1, false, 192);
        }
        {
            ScriptedRandom draws(kDraws);
            got = run(steps, odd, 1, false, 192);
        }
        EXPECT_EQ(got, expected);
    }
}

// After stop and start the module runs as a new one.
TEST(NodletRandom, StopStartsAfresh)
{
    ScriptedRandom draws(kDraws);
    ModuleBench bench(48000, 64);
    NodletRandom& random = bench.load(new NodletRandom);
    bench.setParameter(NodletRandom::Interpolate, 1);
    bench.setInputConstant(NodletRandom::Frequency, 2000);
    bench.setInputConstant(NodletRandom::Amplitude, 1);
    bench.runBlocks(3);
    random.stop();
    random.start();
    bench.clearOutputs();
    bench.runBlocks(1);
    for (size_t i = 0; i < 24; ++i)
        ASSERT_EQ(bench.output(0)[i], 0) << i;
    EXPECT_NE(bench.output(0)[24], 0);
    EXPECT_EQ(random.getConnectors(Nodlet::Inputs)[0].name, "Frequency Input (Hz) [0, 48000]");
}

} // namespace nodlet_random_test
} // namespace tarvik
