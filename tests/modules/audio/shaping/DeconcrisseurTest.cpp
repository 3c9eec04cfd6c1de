/*
 * Exercises a module that takes samples of two channels at intervals and rounds them to a grid.
 * Parameter 0 sets how long a taken sample is held, parameter 1 how many levels a unit is cut
 * into. The numbers derived from them come first, then rounding with no hold, then holding with
 * inputs that rounding leaves alone, so a failure points to one stage.
 */
#include "modules/audio/shaping/Deconcrisseur.h"

#include "model/registry/Generator0.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using test::ModuleBench;

TEST(Deconcrisseur, IdentityAndParameters)
{
    std::unique_ptr<Nodlet> m(Generator0<Deconcrisseur>().create());
    EXPECT_EQ(m->getTypeId(), "com.tarvik.Deconcrisseur");
    EXPECT_EQ(m->getInstanceName(), "Deconcrisseur");
    EXPECT_EQ(m->getNumInputs(SignalSample), 2u);
    EXPECT_EQ(m->getNumOutputs(SignalSample), 2u);
    EXPECT_FALSE(m->hasFlags(Nodlet::FlagStepByStep));
    const char* names[] = {"Sample Rate", "Bit Depth"};
    for (int id = 0; id < 2; ++id) {
        Parameter* p = m->getParameter(id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getName(), names[id]);
        double v = 0;
        p->getValue(v);
        // 1.0 is the setting with the least effect: no hold and 1024 levels, as the next test
        // shows for a fresh module.
        EXPECT_EQ(v, 1.0);
        EXPECT_EQ(p->getMin(), 0.0);
        EXPECT_EQ(p->getMax(), 1.0);
        EXPECT_EQ(p->getDecimals(), 3);
    }
}

TEST(Deconcrisseur, LevelsAndHoldCountsFromTheParameters)
{
    ModuleBench bench;
    Deconcrisseur& d = bench.load(new Deconcrisseur);
    EXPECT_EQ(d.getHoldCount(), 0);
    EXPECT_EQ(d.getLevels(), 1024);
    // The cases fit 100 * (1 - rate) for the hold and 2 to the power 10 * depth for the levels,
    // with the product cut to a whole number first: 0.999 gives 0.1, so hold 0; 0.95 gives 9.5, so
    // 2^9 = 512.
    const struct {
        double rate, depth;
        int32_t hold, levels;
    } cases[] = {{0.0, 0.95, 100, 512}, {0.5, 0.0, 50, 1}, {1.0, 0.5, 0, 32}, {0.999, 0.09, 0, 1}};
    for (const auto& c : cases) {
        bench.setParameter(0, c.rate);
        bench.setParameter(1, c.depth);
        EXPECT_EQ(d.getHoldCount(), c.hold) << c.rate;
        EXPECT_EQ(d.getLevels(), c.levels) << c.depth;
        EXPECT_EQ(d.getGridStep(), 1.0f / c.levels);
    }
}

TEST(Deconcrisseur, RoundsToTheGridAddingAHalfAndCuttingTowardZero)
{
    ModuleBench bench(44100, 8);
    bench.load(new Deconcrisseur);
    bench.setParameter(1, 0.0);  // whole numbers
    // Parameter 0 keeps its default, hold 0, so each input has its own output: 2.49 + 0.5 is cut
    // to 2, -1.6 + 0.5 = -1.1 to -1.
    bench.setInput(0, {0.4, 0.5, -0.9, -0.7, -1.6, 2.49, 1.5, -2.5});
    bench.setInput(1, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0), (std::vector<Sample>{0, 1, 0, 0, -1, 2, 2, -2}));

    ModuleBench fine(44100, 4);
    fine.load(new Deconcrisseur);  // both at 1: still steps of 1/1024
    fine.setInput(0, {0.3, 1.0 / 2048, -0.25, 0.0});
    fine.runBlocks(1);
    // 0.3 * 1024 + 0.5 = 307.7, cut to 307.
    EXPECT_EQ(fine.output(0)[0], Sample(307.0 / 1024));
    EXPECT_EQ(fine.output(0)[1], Sample(1.0 / 1024));
    EXPECT_EQ(fine.output(0)[2], Sample(-255.0 / 1024));  // -256 + 0.5 cut toward zero
}

TEST(Deconcrisseur, HoldsTakenSamplesAcrossBlocksOnBothChannels)
{
    ModuleBench bench(44100, 64);
    Deconcrisseur& d = bench.load(new Deconcrisseur);
    bench.setParameter(0, 0.5);  // hold 50: one take every 51 samples
    ASSERT_EQ(d.getHoldCount(), 50);
    std::vector<Sample> left(256), right(256);
    for (size_t i = 0; i < left.size(); ++i) {
        // Multiples of 1/1024 already lie on the default grid, so the outputs show the holding
        // alone.
        left[i] = Sample(i) / 1024;
        right[i] = 1 - Sample(i) / 1024;
    }
    bench.setInput(0, left);
    bench.setInput(1, right);
    bench.runBlocks(4);
    // The fresh counter first runs up to the hold count over the initial
    // held value 0; then one take in every 51 samples.
    for (size_t t = 0; t < 256; ++t) {
        // Takes fall at 50, 101, 152, 203 and 254; t = 120 gives 50 + 70 / 51 * 51 = 101.
        const Sample l = t < 50 ? 0 : left[50 + (t - 50) / 51 * 51];
        const Sample r = t < 50 ? 0 : right[50 + (t - 50) / 51 * 51];
        ASSERT_EQ(bench.output(0)[t], l) << t;
        ASSERT_EQ(bench.output(1)[t], r) << t;
    }

    // A lower hold count takes a sample at once when the counter is past it.
    bench.setParameter(0, 1.0);
    bench.clearOutputs();
    bench.setInputConstant(0, 0.5);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[0], 0.5);
}

} // namespace
} // namespace tarvik
