/*
 * Tests the sine table and two band-limited generators. The pulse generator steps a phase through
 * 512 table positions, and its tests guard that phase against bad frequencies and harmonic counts.
 * The BLIT generator schedules edges in time and lays a short row of weights at each one, so its
 * output is judged by sums over many samples rather than by single values.
 */
#include "modules/audio/sources/BLITGenerator.h"
#include "modules/audio/sources/PulseGenerator.h"
#include "modules/audio/sources/SineTable.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

TEST(SineTable, PointsSlopesAndTheGuardPoint)
{
    const SineTable::Point* t = SineTable::points();
    EXPECT_EQ(t[128].value, 1.0f);
    // The last slope leads back to point 0, so interpolation runs smoothly over the end of the
    // period.
    EXPECT_EQ(t[511].slope, t[0].value - t[511].value);
    EXPECT_EQ(t[512].value, 0.0f);
    // Position 512 is valid: it reads the extra point after the table, which equals point 0. The
    // pulse generator's phase may reach it.
    EXPECT_EQ(SineTable::lookup(512.0), 0.0);
    EXPECT_NEAR(SineTable::lookup(64.5), std::sin(2 * M_PI * 64.5 / 512), 1e-4);
    EXPECT_NEAR(SineTable::lookup(511.75), std::sin(2 * M_PI * 511.75 / 512), 1e-4);
}

TEST(PulseGenerator, OneHarmonicIsACosineAndPulsesPeakAtTheAmplitude)
{
    ModuleBench bench(44100, 64);
    bench.load(new PulseGenerator);
    // 441 Hz at 44100 is a period of exactly 100 samples. Inputs 1 and 2 are the amplitude and the
    // number of harmonics.
    bench.setInputConstant(0, 441);
    bench.setInputConstant(1, 0.8f);
    bench.setInputConstant(2, 1);
    bench.runBlocks(4);
    const auto& y = bench.output(0);
    EXPECT_EQ(y[0], static_cast<Sample>(0.8f));
    for (size_t n = 0; n < y.size(); ++n)
        ASSERT_NEAR(y[n], 0.8 * std::cos(2 * M_PI * 441 * n / 44100), 2e-3) << n;

    // Ten harmonics: a pulse of height A once per period, small elsewhere.
    ModuleBench ten(44100, 100);
    ten.load(new PulseGenerator);
    ten.setInputConstant(0, 441);
    ten.setInputConstant(1, 0.5f);
    ten.setInputConstant(2, 10);
    ten.runBlocks(2);
    EXPECT_NEAR(ten.output(0)[100], 0.5, 1e-6);
    // Half a period in, ten cosines of equal weight are five times -1 and five times +1, so they
    // cancel.
    EXPECT_LT(std::fabs(ten.output(0)[50]), 0.1);
}

TEST(PulseGenerator, NoHarmonicsFreezeThePhase)
{
    ModuleBench bench(44100, 64);
    PulseGenerator& p = bench.load(new PulseGenerator);
    bench.setInputConstant(0, 1000);
    bench.setInputConstant(1, 1);
    bench.setInputConstant(2, 3);
    bench.runBlocks(1);
    const double phase = p.phase();
    // 1e12 has to stay last: it moves the phase, while the other counts are compared with the
    // phase saved above.
    for (Sample h : {Sample(0), Sample(-4), std::numeric_limits<Sample>::quiet_NaN(), Sample(1e12)}) {
        bench.setInputConstant(2, h);
        bench.clearOutputs();
        bench.runBlocks(1);
        if (h == Sample(1e12)) {
            // Saturated to the largest count: the phase moves, the output stays finite.
            for (Sample v : bench.output(0))
                ASSERT_TRUE(std::isfinite(static_cast<double>(v)));
            continue;
        }
        for (Sample v : bench.output(0))
            ASSERT_EQ(v, 0);
        EXPECT_EQ(p.phase(), phase);
    }
}

TEST(PulseGenerator, PhaseStaysInTheTableForAnyFrequency)
{
    for (Sample f : {Sample(-30000), Sample(1e9), std::numeric_limits<Sample>::infinity(),
                     std::numeric_limits<Sample>::quiet_NaN()}) {
        ModuleBench bench(44100, 64);
        PulseGenerator& p = bench.load(new PulseGenerator);
        bench.setInputConstant(0, f);
        bench.setInputConstant(1, 1);
        bench.setInputConstant(2, 5);
        bench.runBlocks(3);
        // A NaN phase would fail both comparisons, so these also show that a NaN or infinite
        // frequency never reaches the phase.
        EXPECT_GE(p.phase(), 0.0) << f;
        EXPECT_LE(p.phase(), 512.0) << f;
        for (Sample v : bench.output(0))
            ASSERT_TRUE(std::isfinite(static_cast<double>(v))) << f;
        p.stop();
        EXPECT_EQ(p.phase(), 0.0);
    }
}

TEST(BLITGenerator, ImpulseTableRows)
{
    const double* t = BLITGenerator::impulseTable();
    double previousCentre = 0;
    for (int r = 0; r < BLITGenerator::kRows; ++r) {
        const double* row = t + r * BLITGenerator::kTaps;
        // Weights that add up to 1 give an edge the same total whatever its fraction between two
        // samples.
        EXPECT_NEAR(std::accumulate(row, row + BLITGenerator::kTaps, 0.0), 1.0, 1e-12) << r;
        // Later fractions move the impulse later, around the middle of the row.
        double centre = 0;
        // The sum of index times weight is the row's centre of mass, as the weights add up to 1.
        for (int i = 0; i < BLITGenerator::kTaps; ++i)
            centre += i * row[i];
        EXPECT_GT(centre, previousCentre) << r;
        EXPECT_GT(centre, 7.0);
        EXPECT_LT(centre, 9.0);
        previousCentre = centre;
    }
    BLITGenerator another;
    // The table is shared: making another generator neither moves nor replaces it.
    EXPECT_EQ(BLITGenerator::impulseTable(), t);
}

TEST(BLITGenerator, EdgesEveryHalfPeriodAndAPulseWaveFromTheBipolarSum)
{
    ModuleBench bench(44100, 64);
    BLITGenerator& g = bench.load(new BLITGenerator);
    // Feeding input 2 and announcing its cable are separate steps; the tests that set a width do
    // both.
    g.channelConnectionOperation(Nodlet::Inputs, 2, Nodlet::Connect);
    bench.setInputConstant(0, 100);  // 441 samples per period
    bench.setInputConstant(1, 1);
    bench.setInputConstant(2, 0.25f);
    bench.runBlocks(69);  // 4416 samples: 10 periods and a bit
    const auto& uni = bench.output(0);
    const auto& bi = bench.output(1);
    // Edges at 0, 330.75, 441, 771.75, ...: 20 edges before 4410.
    double total = 0;
    // Stops short of the edge at 4410. Each earlier edge adds its amplitude of 1, so the total
    // counts the edges: two in each of ten periods.
    for (size_t i = 0; i < 4400; ++i)
        total += uni[i];
    EXPECT_NEAR(total, 20.0, 0.2);
    // The running sum of the bipolar output: -1 in the long part, 0 in the short.
    std::vector<double> level(bi.size());
    double sum = 0;
    for (size_t i = 0; i < bi.size(); ++i)
        level[i] = sum += bi[i];
    for (int period = 0; period < 9; ++period) {
        const double start = period * 441.0;
        // The 8 allows for the middle of the weight row, which lies between taps 7 and 9. 160 and
        // 55 then land near the middle of the long part (330.75 samples) and the short part
        // (110.25).
        EXPECT_NEAR(level[static_cast<size_t>(start + 8 + 160)], -1.0, 0.05) << period;
        EXPECT_NEAR(level[static_cast<size_t>(start + 330.75 + 8 + 55)], 0.0, 0.05) << period;
    }
}

TEST(BLITGenerator, WidthOneStacksEdgesAndSilencesTheBipolarOutput)
{
    ModuleBench bench(44100, 64);
    BLITGenerator& g = bench.load(new BLITGenerator);
    g.channelConnectionOperation(Nodlet::Inputs, 2, Nodlet::Connect);
    bench.setInputConstant(0, 441);
    bench.setInputConstant(1, 0.5f);
    bench.setInputConstant(2, 1);
    bench.runBlocks(16);
    double uni = 0, bi = 0;
    // 800 samples are eight whole periods of 100, so the sums don't depend on where in a period
    // the window starts.
    for (size_t i = 200; i < 1000; ++i) {
        uni += bench.output(0)[i];
        bi += std::fabs(bench.output(1)[i]);
    }
    // Both edges of a period fall together: they add up in the unipolar output, 2 * 0.5 per
    // period, and cancel in the bipolar one.
    EXPECT_NEAR(uni, 8 * 2 * 0.5, 0.05);
    EXPECT_LT(bi, 1e-9);
}

TEST(BLITGenerator, NoFrequencyIsSilenceAndKeepsTheSchedule)
{
    for (Sample f : {Sample(0), Sample(-5), std::numeric_limits<Sample>::quiet_NaN()}) {
        ModuleBench bench(44100, 64);
        BLITGenerator& g = bench.load(new BLITGenerator);
        bench.setInputConstant(0, 1000);
        bench.setInputConstant(1, 1);
        bench.runBlocks(1);
        // Taken after a block at 1000 Hz, so the schedule has already moved on from its start.
        const double next = g.nextEdgeTime();
        bench.setInputConstant(0, f);
        bench.clearOutputs();
        bench.runBlocks(2);
        for (size_t pin : {0, 1})
            for (Sample v : bench.output(pin))
                ASSERT_EQ(v, 0);
        // Silence must not use up time in the schedule; the next edge stays where it was.
        EXPECT_EQ(g.nextEdgeTime(), next);
    }
}

TEST(BLITGenerator, FrequenciesAboveNyquistStayBounded)
{
    ModuleBench bench(44100, 64);
    bench.load(new BLITGenerator);
    // An infinite frequency is the extreme case: edges can't be spaced by its period, yet the
    // block has to finish with finite samples.
    bench.setInputConstant(0, std::numeric_limits<Sample>::infinity());
    bench.setInputConstant(1, 1);
    bench.runBlocks(4);
    for (Sample v : bench.output(0))
        ASSERT_TRUE(std::isfinite(static_cast<double>(v)));
}

} // namespace
} // namespace tarvik
