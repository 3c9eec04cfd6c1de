/*
 * Tests a table whose entries are also its parameters, read at a fractional position through one
 * of six modes. Positions wrap round the table length, so the checks concentrate on its ends, on
 * negative and huge positions and on NaN. The contents come from three sources in turn: the
 * initial sine, parameter changes and a block of file samples.
 */
#include "modules/audio/shaping/LookupTable.h"

#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

// Exact in 64-bit samples; single-precision samples round.
const double kLookupTol = sizeof(Sample) == sizeof(double) ? 1e-10 : 2e-6;

TEST(LookupTable, FreshTableIsOneSinePeriodReadLinearly)
{
    ModuleBench bench(44100, 64);
    LookupTable& t = bench.load(new LookupTable);
    std::vector<Sample> x;
    for (int i = 0; i < 512; ++i)
        x.push_back(static_cast<Sample>(i + 0.5));
    // Past the end: 512.25 wraps to 0.25, between entries 0 and 1.
    x.push_back(static_cast<Sample>(512.25));
    bench.setInput(0, x);
    bench.runBlocks(9);
    // Halfway between entries a straight line misses a sine by at most (2 * pi / 512)^2 / 8, about
    // 1.9e-5, so the tolerance leaves little room for any other error.
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR(bench.output(0)[i], std::sin(2 * M_PI * (i + 0.5) / 512), 2e-5) << i;
    EXPECT_NEAR(bench.output(0)[512], 0.75 * t.entry(0) + 0.25 * t.entry(1), 1e-6);
}

TEST(LookupTable, IndexingOfTheSixModes)
{
    ModuleBench bench(44100, 64);
    LookupTable& t = bench.load(new LookupTable);
    // Entry k holds k, so reads show which entries were used.
    for (int k = 0; k < 512; ++k)
        bench.setParameter(k, k / 1000.0);
    // The mask wraps an index into 0..511, also a negative one: -1 gives 511. Reading the entry
    // back includes its rounding to Sample.
    auto e = [&](int k) { return static_cast<double>(t.entry(k & 511)); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Mode 0 cuts toward zero before wrapping, so -0.5 reads entry 0 but -1.5 reads 511. Mode 1
    // adds a half first: 2.5 reads 3. 4294967296 + 7 must still read 7, although it does not fit
    // in 32 bits.
    const struct {
        double x;
        int mode;
        double want;
    } cases[] = {
        {3.99, 0, e(3)},
        {-0.5, 0, e(0)},
        {-1.5, 0, e(511)},
        {512 + 2.7, 0, e(2)},
        {2.5, 1, e(3)},
        {2.49, 1, e(2)},
        {-0.5, 1, e(0)},
        {-1.5, 1, e(511)},
        {511.5, 2, 0.5 * (e(511) + e(0))},
        {10.25, 2, 0.75 * e(10) + 0.25 * e(11)},
        {1e6, 0, e(1000000 & 511)},
        {1e6 + 0.5, 2, 0.5 * (e(1000000 & 511) + e((1000000 + 1) & 511))},
        {4294967296.0 + 7, 0, e(7)},
        {nan, 2, e(0)},
        // On a straight stretch every interpolation is exact.
        {20.3, 3, 0.0203},
        {20.3, 4, 0.0203},
        {20.3, 5, 0.0203},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(t.read(c.x, c.mode), c.want, kLookupTol) << c.x << " mode " << c.mode;
    // Wrapped neighbours at both ends, in every mode.
    for (int mode = 0; mode < 6; ++mode) {
        EXPECT_TRUE(std::isfinite(t.read(0.5, mode)));
        EXPECT_TRUE(std::isfinite(t.read(511.5, mode)));
        EXPECT_TRUE(std::isfinite(t.read(-1e12, mode)));
    }
}

TEST(LookupTable, PointsKeepTheirDoubleAndFilesFillThem)
{
    ModuleBench bench(44100, 64);
    LookupTable& t = bench.load(new LookupTable(1024));
    bench.setParameter(0, 0.1);
    double v = 0;
    t.getParameter(0)->getValue(v);
    EXPECT_EQ(t.entry(0), static_cast<Sample>(v));
    std::vector<float> file(100, 0.5f);
    // The 100 samples are shorter than the table; the entries after them are set to 0, and the
    // parameters follow, as the last check shows.
    t.applySamples(file.data(), file.size());
    EXPECT_EQ(t.entry(99), static_cast<Sample>(0.5));
    EXPECT_EQ(t.entry(100), 0);
    EXPECT_EQ(t.entry(1023), 0);
    EXPECT_EQ(bench.parameter(500), 0.0);
}

} // namespace
} // namespace tarvik
