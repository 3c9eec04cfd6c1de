/*
 * Checks two modules that keep a signal within bounds: one holds values at the limit, the other
 * reflects them back inside. The clip takes its bounds as parameters, the folder takes its
 * thresholds as input signals next to the audio, so these can differ from sample to sample. Both
 * go through the shared path helper, which makes the block and step results comparable by index.
 */
#include "modules/math/Clip.h"
#include "modules/math/WaveFolder.h"

#include "modules/math/MathPaths.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

using test::MathPaths;
using test::ModuleBench;
using test::runMathPaths;

TEST(ClipModule, BoundsOnEveryPathIncludingReversedOnes)
{
    const struct {
        double lo, hi;
        std::vector<double> in, out;
    } cases[] = {
        {-1, 1, {1.5, -1.5, 0.3, 1, -1}, {1, -1, 0.3, 1, -1}},
        // Reversed bounds (from a preset or a link): lo is tested first.
        {1, -1, {0, 2, -3, 1}, {1, -1, 1, -1}},
    };
    // With the bounds reversed to 1 and -1, 0 is below the lower bound and becomes 1; 2 is not,
    // but exceeds the higher bound and becomes -1. Swapping the two tests would change these
    // results.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        const MathPaths paths = runMathPaths([](int discrete) { return new Clip(discrete); }, {c.in},
                                             {{Clip::LowerBound, c.lo}, {Clip::HigherBound, c.hi}});
        for (size_t i = 0; i < c.in.size(); ++i) {
            EXPECT_EQ(paths.block[i], Sample(c.out[i])) << c.in[i];
            EXPECT_EQ(paths.step[i], Sample(c.out[i])) << c.in[i];
#ifdef NODLET_DISCRETE
            EXPECT_EQ(paths.events.at(i), c.out[i]) << c.in[i];
#endif
        }
    }
}

#ifdef NODLET_DISCRETE
// A value event keeps its offset and payload; other kinds are dropped.
TEST(ClipModule, DiscreteFormKeepsValueEventsOnly)
{
    ModuleBench bench(48000, 64);
    bench.load(new Clip(1));
    // 7.0 comes out as 1.0 at the same offset, so the upper bound of a new module is 1.
    bench.addDiscrete(0, 7, 7.0);
    bench.addDiscrete(0, 9, 0.5, 1);
    bench.runBlocks(1);
    ASSERT_EQ(bench.discreteOutput(0).size(), 1u);
    EXPECT_EQ(bench.discreteOutput(0)[0].offset, 7u);
    EXPECT_EQ(bench.discreteOutput(0)[0].value, 1.0);
}
#endif

// A value beyond a threshold is mirrored at it: 0.7 at 0.5 gives 2 x 0.5 - 0.7 = 0.3, and
// rescaling turns that into 0.3 / 0.5 = 0.6. For 0.2..0.8, 0.9 folds to 0.7 and rescales to 0.7 /
// 0.8 = 0.875. Zero thresholds must give 0 even when rescaling.
TEST(WaveFolderModule, FoldsAndRescales)
{
    const struct {
        double x, lo, hi;
        bool rescale;
        double out;
    } cases[] = {
        {1.5, -1, 1, true, 0.5},     {5, -1, 1, true, 1.0},       {14.5, -1, 1, true, -0.5},
        {26.5, -1, 1, true, -0.5},   {30.5, -1, 1, true, -1.0},   {100, -1, 1, true, -1.0},
        {0.7, -0.5, 0.5, false, 0.3}, {0.7, -0.5, 0.5, true, 0.6}, {-0.7, -0.5, 0.5, false, -0.3},
        {-0.7, -0.5, 0.5, true, -0.6}, {-0.3, 0, 1, false, 0.3},    {-3, 0, 1, false, 1.0},
        {0.9, 0.2, 0.8, true, 0.875}, {0.4, 0, 0, true, 0.0},      {-7, 0, 0, false, 0.0},
        // lo > hi: never inside, the eighth pass ends on a threshold by sign.
        {0.5, 1, -1, false, 1.0},     {-0.5, 1, -1, false, 1.0},
    };
    std::vector<double> x, lo, hi;
    // Rescaling is a parameter and holds for a whole run, while value and thresholds vary per
    // sample, so the cases are split into one run for each setting.
    for (bool rescale : {false, true}) {
        x.clear();
        lo.clear();
        hi.clear();
        std::vector<double> expected;
        for (const auto& c : cases) {
            if (c.rescale != rescale)
                continue;
            x.push_back(c.x);
            lo.push_back(c.lo);
            hi.push_back(c.hi);
            expected.push_back(c.out);
        }
        const MathPaths paths = runMathPaths([](int) { return new WaveFolder; }, {x, lo, hi},
                                             {{WaveFolder::Rescale, rescale ? 1 : 0}});
        for (size_t i = 0; i < x.size(); ++i) {
            EXPECT_NEAR(paths.block[i], expected[i], 1e-6) << x[i] << " in " << lo[i] << ".." << hi[i];
            // The tolerance applies only to the expected number; both audio paths must agree
            // exactly.
            EXPECT_EQ(paths.step[i], paths.block[i]) << x[i];
        }
    }
}

} // namespace
} // namespace tarvik
