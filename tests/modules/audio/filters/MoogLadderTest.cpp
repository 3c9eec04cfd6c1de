/*
 * Checks the two four-stage resonant filters: settled gain, control limits, what stop does to
 * ringing, and recovery from input that is not finite. MoogVCF is built with false to work from
 * its parameters and with true to read cutoff in Hz and resonance from inputs 1 and 2. The two
 * filters differ on stop: MoogVCF falls silent, while LadderFilter goes on ringing.
 */
#include "modules/audio/filters/LadderFilter.h"
#include "modules/audio/filters/MoogVCF.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvik {
namespace {

using test::ModuleBench;

// Exact in 64-bit samples; single-precision samples round.
const double kLadderTol = sizeof(Sample) == sizeof(double) ? 1e-9 : 1e-7;

TEST(MoogVCF, SettledGainAtZeroFrequency)
{
    // The gain of the four sections without feedback, about 1.000006. The cutoff is missing
    // because the input scaling cancels it.
    const double open = std::pow(1.3, 4) * 0.35013;
    const struct {
        double cutoff, resonance;
    } cases[] = {{0.58, 0}, {0.2, 0}, {1.16, 0}, {0.58, 1}, {0.3, 2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cutoff << " / " << c.resonance);
        ModuleBench bench(44100, 256);
        bench.load(new MoogVCF(false));
        bench.setParameter(0, c.cutoff);
        bench.setParameter(1, c.resonance);
        bench.setInputConstant(0, 0.5);
        // 102400 samples, enough for the slowest case, cutoff 0.2, to settle.
        bench.runBlocks(400);
        // The parameter form takes the resonance as the loop gain itself. For cutoff 0.58 and
        // resonance 1 the feedback is about 0.9495, and the output settles near 0.5 / 1.9495 =
        // 0.2565.
        const double fb = (1 - 0.15 * c.cutoff * c.cutoff) * c.resonance;
        EXPECT_NEAR(bench.output(0).back(), 0.5 * open / (1 + open * fb), kLadderTol);
    }
}

TEST(MoogVCF, CutoffAndResonanceLimits)
{
    ModuleBench param(44100, 64);
    MoogVCF& p = param.load(new MoogVCF(false));
    param.setParameter(0, 0);
    param.runBlocks(1);
    // The floor acts on the cutoff in use, while the parameter keeps the 0 that was set.
    EXPECT_EQ(p.cutoff(), 0.05);
    EXPECT_EQ(param.parameter(0), 0.0);

    // The input form maps half the rate to 1.16, so 11025 Hz gives 0.58 and 30000 Hz is limited to
    // 1.16. Resonance is limited to 0 to 1 and then multiplied by 4. NaN ends at the lower limit
    // of both.
    const struct {
        Sample hz, resonance;
        double f, k;
    } cases[] = {
        {30000, 0.5, 1.16, 2},
        {-100, 0.5, 0.05, 2},
        {11025, 2, 0.58, 4},
        {11025, -1, 0.58, 0},
        {std::numeric_limits<Sample>::quiet_NaN(), std::numeric_limits<Sample>::quiet_NaN(), 0.05, 0},
    };
    for (const auto& c : cases) {
        ModuleBench bench(44100, 64);
        MoogVCF& m = bench.load(new MoogVCF(true));
        bench.setInputConstant(0, 0.1);
        bench.setInputConstant(1, c.hz);
        bench.setInputConstant(2, c.resonance);
        bench.runBlocks(1);
        EXPECT_NEAR(m.cutoff(), c.f, 1e-6) << c.hz;
        EXPECT_DOUBLE_EQ(m.resonance(), c.k) << c.hz;
    }
}

TEST(MoogVCF, StopSilencesTheSections)
{
    ModuleBench bench(44100, 64);
    MoogVCF& m = bench.load(new MoogVCF(false));
    bench.setParameter(1, 3.9);
    std::vector<Sample> kick(64, 0);
    kick[0] = 1;
    bench.setInput(0, kick);
    bench.runBlocks(2);
    // Makes sure the filter is still ringing after the impulse, as the silence below would prove
    // nothing otherwise.
    EXPECT_NE(bench.output(0).back(), 0);
    m.stop();
    m.start();
    bench.clearOutputs();
    bench.runBlocks(1);
    for (Sample v : bench.output(0))
        ASSERT_EQ(v, 0);
}

TEST(LadderFilter, ResonanceClampAndStateSurvivesStop)
{
    // Returns both blocks. The impulse sits in the first, so the second holds only ringing, and
    // the optional stop and start fall between them.
    auto run = [](Sample resonance, bool stopBetween) {
        ModuleBench bench(44100, 64);
        LadderFilter& f = bench.load(new LadderFilter);
        std::vector<Sample> kick(128, 0);
        kick[0] = 1;
        bench.setInput(0, kick);
        bench.setInputConstant(1, 2000);
        bench.setInputConstant(2, resonance);
        bench.runBlocks(1);
        if (stopBetween) {
            f.stop();
            f.start();
        }
        bench.runBlocks(1);
        return bench.output(0);
    };
    // 0.994f is slightly above 0.994, so in 64-bit samples this run meets the limit too and can
    // equal the louder settings exactly.
    const auto at = run(0.994f, false);
    EXPECT_EQ(at, run(1.0f, false));
    EXPECT_EQ(at, run(5.0f, false));
    EXPECT_NE(at, run(0.5f, false));
    // Stop and start leave the ringing filter as it was.
    EXPECT_EQ(at, run(0.994f, true));
    // Shows that the second block is not silent, so the comparison after stop really covers
    // ringing.
    double energy = 0;
    for (size_t i = 64; i < at.size(); ++i)
        energy += at[i] * at[i];
    EXPECT_GT(energy, 0.0);
}

TEST(LadderFilter, LinearAtOrdinaryLevels)
{
    // Below saturation, twice the input gives twice the output.
    auto run = [](Sample level) {
        ModuleBench bench(44100, 64);
        bench.load(new LadderFilter);
        std::vector<Sample> x(256);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<Sample>(level * std::sin(0.05 * i));
        bench.setInput(0, x);
        bench.setInputConstant(1, 3000);
        // A modest resonance keeps the feedback from building the signal up towards saturation.
        bench.setInputConstant(2, 0.3f);
        bench.runBlocks(4);
        return bench.output(0);
    };
    const auto one = run(1), two = run(2);
    // The stages apply tanh to the signal scaled by 0.000025. At level 2 that argument is about
    // 0.00005, where tanh strays from a straight line by roughly one part in a billion.
    for (size_t i = 0; i < one.size(); ++i)
        ASSERT_NEAR(two[i], 2 * one[i], 1e-6);
}

TEST(MoogLadder, NonFiniteInputIsSilenceAndTheFiltersRecover)
{
    const Sample bad[] = {std::numeric_limits<Sample>::quiet_NaN(), std::numeric_limits<Sample>::infinity(),
                          -std::numeric_limits<Sample>::infinity()};
    for (Sample b : bad) {
        // Kind 0 is MoogVCF on parameters, kind 1 MoogVCF on inputs, and kind 2 the ladder.
        for (int kind = 0; kind < 3; ++kind) {
            ModuleBench bench(44100, 64);
            if (kind == 0) {
                bench.load(new MoogVCF(false));
                bench.setParameter(1, 3.9);
            } else {
                if (kind == 1)
                    bench.load(new MoogVCF(true));
                else
                    bench.load(new LadderFilter);
                bench.setInputConstant(1, 2000);
                bench.setInputConstant(2, 0.9f);
            }
            std::vector<Sample> x(64 * 8, 0);
            // The bad sample stands alone in a silent first block, and the sine begins with the
            // second.
            x[3] = b;
            for (size_t i = 64; i < x.size(); ++i)
                x[i] = static_cast<Sample>(0.5 * std::sin(0.05 * i));
            bench.setInput(0, x);
            bench.runBlocks(8);
            const auto& y = bench.output(0);
            for (Sample v : y)
                ASSERT_TRUE(std::isfinite(v)) << "kind " << kind << " input " << b;
            // The filter still passes the sine after the bad sample.
            double energy = 0;
            // Only the last block counts, so a filter that had gone silent for good after the bad
            // sample fails.
            for (size_t i = y.size() - 64; i < y.size(); ++i)
                energy += y[i] * y[i];
            EXPECT_GT(energy, 0.0) << "kind " << kind << " input " << b;
        }
    }
}

} // namespace
} // namespace tarvik
