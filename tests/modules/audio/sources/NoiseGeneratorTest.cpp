#include "modules/audio/sources/NoiseGenerator.h"

#include "modules/audio/common/UniformRandom.h"
#include "modules/audio/shaping/Dither.h"

#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

// Exact in 64-bit samples; single-precision samples round.
const double kNoiseTol = sizeof(Sample) == sizeof(double) ? 1e-15 : 1e-7;

TEST(NoiseGenerator, FirstPinkValueOfAFreshSeed)
{
    NoiseGenerator::resetPinkSeed();
    ModuleBench bench(44100, 64);
    bench.load(new NoiseGenerator(0));
    bench.setParameter(0, NoiseGenerator::Pink);
    bench.runBlocks(1);
    // Row 0 takes 3 from the first step; the second step adds 7318884.
    EXPECT_EQ(bench.output(0)[0], static_cast<Sample>(1.6 / (17.0 * 8388608.0) * (3 + 7318884)));
    EXPECT_NEAR(bench.output(0)[0], 0.0821157, 1e-7);
}

TEST(NoiseGenerator, RangesOfTheThreeColours)
{
    const struct {
        int type;
        double lo, hi;
    } cases[] = {{NoiseGenerator::White, -1, 1}, {NoiseGenerator::Pink, -1.6, 1.6}, {NoiseGenerator::HPTri, -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ModuleBench bench(44100, 512);
        bench.load(new NoiseGenerator(0));
        bench.setParameter(0, c.type);
        bench.runBlocks(200);
        const auto& y = bench.output(0);
        const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
        EXPECT_GE(*lo, c.lo);
        EXPECT_LE(*hi, c.hi);
        // Not stuck: the values spread over a good part of the range.
        EXPECT_GT(*hi - *lo, 0.5 * (c.hi - c.lo) * (c.type == NoiseGenerator::Pink ? 0.3 : 1.0));
        if (c.type == NoiseGenerator::HPTri) {
            EXPECT_LE(std::fabs(y[0]), 0.25);
        }
    }
}

TEST(NoiseGenerator, HPTriIsTheThirdDifferenceOfItsDraws)
{
    std::srand(42);
    ModuleBench bench(44100, 64);
    bench.load(new NoiseGenerator(0));
    bench.setParameter(0, NoiseGenerator::HPTri);
    // The constructor's draw of rand() starts the values and seeds the
    // module's own generator, which gives the rest.
    std::srand(42);
    const int32_t first = std::rand();
    UniformRandom own(static_cast<unsigned>(first));
    std::vector<double> u{static_cast<float>(first * 4.656612875245797e-10)};
    for (int i = 1; i < 65; ++i)
        u.push_back(static_cast<float>(own.next() * 4.656612875245797e-10));
    bench.runBlocks(1);
    const auto& y = bench.output(0);
    // u[0] is the constructor's draw, u[n + 1] the one for value n.
    EXPECT_NEAR(y[0], 0.25 * (u[1] - u[0]), kNoiseTol);
    EXPECT_NEAR(y[1], 0.25 * (u[2] - 3 * u[1] + 2 * u[0]), kNoiseTol);
    for (size_t n = 2; n < 64; ++n)
        ASSERT_NEAR(y[n], 0.25 * (u[n + 1] - 3 * u[n] + 3 * u[n - 1] - u[n - 2]), std::max(kNoiseTol, 1e-12)) << n;
}

TEST(NoiseGenerator, ProcessingLeavesTheProcessWideGeneratorAlone)
{
    // Modules made one after the other take successive rand() draws; their
    // blocks draw from their own generators only.
    std::srand(7);
    const int32_t first = std::rand(), second = std::rand(), third = std::rand();
    std::srand(7);
    ModuleBench white(44100, 64), dither(44100, 64);
    white.load(new NoiseGenerator(0));
    dither.load(new Dither);
    dither.setInputConstant(0, 0.3f);
    white.runBlocks(2);
    dither.runBlocks(2);
    EXPECT_EQ(std::rand(), third) << first << " " << second;
}

TEST(NoiseGenerator, TriggerHoldsBetweenExactOnes)
{
    ModuleBench bench(44100, 64);
    bench.load(new NoiseGenerator(1));
    std::vector<Sample> trigger(128, 0);
    trigger[10] = 1;
    trigger[20] = 0.999f;
    trigger[30] = 2;
    trigger[40] = -1;
    trigger[70] = 1;
    bench.setInput(0, trigger);
    bench.runBlocks(2);
    const auto& y = bench.output(0);
    for (size_t i = 0; i < 10; ++i)
        ASSERT_EQ(y[i], 0);
    for (size_t i = 11; i < 70; ++i)
        ASSERT_EQ(y[i], y[10]);
    EXPECT_NE(y[10], 0);
    EXPECT_NE(y[70], y[10]);
    EXPECT_EQ(y[127], y[70]);
}

TEST(NoiseGenerator, PinkIndexWrapChangesNoRow)
{
    constexpr uint64_t a = 196314165, c = 907633515;
    auto step = [](uint64_t s) { return s * a + c; };
    auto row = [](uint64_t s) { return static_cast<double>(static_cast<int64_t>(s) >> 40); };
    // The seed whose next step is 0: every value drawn from it is 0, so
    // reseeding with it before each value keeps every row at 0.
    uint64_t inverse = a;
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - a * inverse;
    const uint64_t toZero = (0 - c) * inverse;
    ASSERT_EQ(step(toZero), 0u);

    ModuleBench bench(44100, 64);
    NoiseGenerator& n = bench.load(new NoiseGenerator(0));
    for (int i = 0; i < 65535; ++i) {
        NoiseGenerator::resetPinkSeed(toZero);
        ASSERT_EQ(n.next(NoiseGenerator::Pink), 0.0);
    }
    const double k = 1.6 / (17.0 * 8388608.0);
    const uint64_t z = 123456789123ull;
    // Value 65536: the index wraps to 0, one seed step, no row.
    NoiseGenerator::resetPinkSeed(z);
    EXPECT_DOUBLE_EQ(n.next(NoiseGenerator::Pink), k * row(step(z)));
    // Value 65537: row 0 takes the first step, the output adds the second.
    NoiseGenerator::resetPinkSeed(z);
    EXPECT_DOUBLE_EQ(n.next(NoiseGenerator::Pink), k * (row(step(z)) + row(step(step(z)))));
    NoiseGenerator::resetPinkSeed();
}

} // namespace
} // namespace tarvik
