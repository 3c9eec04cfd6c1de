/*
 * Covers three small modules: a gate that puts out its check box as a signal, a filter that turns
 * unusable sample values into 0, and a bit-depth reducer with noise and error feedback. The
 * reducer is checked in stages: its step sizes, then plain truncation with exact results, then the
 * dithered path, where only the grid, the limits and the mean can be predicted.
 */
#include "modules/audio/shaping/Dither.h"
#include "modules/audio/shaping/Gate.h"
#include "modules/audio/shaping/Sanitizer.h"

#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace tarvik {
namespace {

using test::ModuleBench;

TEST(Gate, FollowsItsCheckBoxFromTheFirstBlock)
{
    ModuleBench bench(44100, 64);
    auto* gate = new Gate;
    // Set before loading, so the first block already has to show 1 without a later parameter
    // change.
    gate->getParameter(0)->setValue(true);
    bench.load(gate);
    bench.runBlocks(1);
    bench.setParameter(0, 0);
    bench.runBlocks(1);
    // Adds three samples outside the block path; they must be 0 like the second block.
    bench.runSamples(3);
    const auto& y = bench.output(0);
    for (size_t i = 0; i < y.size(); ++i)
        ASSERT_EQ(y[i], i < 64 ? 1.0 : 0.0) << i;
}

TEST(Sanitizer, ReplacesEverythingButNormalNumbers)
{
    using L = std::numeric_limits<Sample>;
    // The limit is the smallest normal number: L::min() passes unchanged with either sign, while
    // the denormals below it become 0.
    const struct {
        Sample in, out;
    } cases[] = {
        {L::infinity(), 0},    {-L::infinity(), 0},  {L::quiet_NaN(), 0},   {-L::quiet_NaN(), 0},
        {Sample(-0.0), 0},     {L::denorm_min(), 0}, {-L::denorm_min(), 0}, {L::min(), L::min()},
        {-L::min(), -L::min()}, {L::max(), L::max()}, {Sample(-0.5), Sample(-0.5)}, {Sample(1e30), Sample(1e30)},
    };
    std::vector<Sample> x;
    for (const auto& c : cases)
        x.push_back(c.in);
    ModuleBench blocks(44100, 16), steps(44100, 16);
    blocks.load(new Sanitizer);
    steps.load(new Sanitizer);
    blocks.setInput(0, x);
    steps.setInput(0, x);
    ModuleBench::runBoth(blocks, steps, 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (const ModuleBench* b : {&blocks, &steps}) {
            const Sample y = b->output(0)[i];
            EXPECT_EQ(y, cases[i].out) << i;
            // -0.0 compares equal to 0, so the check above would let it through; the sign bit
            // tells them apart.
            EXPECT_FALSE(std::signbit(y) && y == 0) << i;
        }
    }
}

TEST(Dither, StepTableAndBitDepths)
{
    ModuleBench bench(44100, 64);
    Dither& d = bench.load(new Dither);
    const int bits[Dither::kDepthCount] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24};
    for (int k = 0; k < Dither::kDepthCount; ++k) {
        // The step is 2^(1 - bits), which divides the range from -1 to 1 into 2^bits steps: 1 bit
        // gives 1, 16 bits give 1/32768.
        EXPECT_EQ(d.stepOf(k), static_cast<Sample>(std::ldexp(1.0, 1 - bits[k]))) << k;
        bench.setParameter(0, k);
        EXPECT_EQ(d.bitDepth(), bits[k]);
    }
}

TEST(Dither, TruncationTable)
{
    // Truncation is a floor, not a cut toward zero: -0.3 goes to -1 at step 1. Nothing is clipped
    // on this path, so 2.5 becomes 2 and 1.5 stays 1.5.
    const struct {
        int choice;
        Sample in, out;
    } cases[] = {
        {0, 2.5, 2},  {0, -0.3f, -1}, {0, 0, 0},    {12, 1.5, 1.5}, {12, 0, 0},
        {8, 0.7f, static_cast<Sample>(std::floor(32768 * static_cast<double>(0.7f)) / 32768)},
        {8, -0.7f, static_cast<Sample>(std::floor(-32768 * static_cast<double>(0.7f)) / 32768)},
        {0, std::numeric_limits<Sample>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        ModuleBench bench(44100, 4);
        bench.load(new Dither);
        // Parameter 2 at 1 selects truncation without noise, which makes the output exact.
        bench.setParameter(2, 1);
        bench.setParameter(0, c.choice);
        bench.setInputConstant(0, c.in);
        bench.runBlocks(1);
        EXPECT_EQ(bench.output(0)[3], c.out) << c.in << " at choice " << c.choice;
    }
}

TEST(Dither, DitheredValuesLieOnTheGridAndAreClipped)
{
    const struct {
        int choice;
        double shaping;
        Sample in;
        std::set<double> allowed;  // empty: any grid value within [-1, 1]
    } cases[] = {
        {0, 0.5, 0.3f, {-1, 0, 1}},
        {12, 0, 0, {-std::ldexp(1.0, -23), 0, std::ldexp(1.0, -23)}},
        {12, 0.5, 1.5, {1}},
        {12, 0.5, -7, {-1}},
        {4, 0.8, 0.123f, {}},
        {6, 0.5, std::numeric_limits<Sample>::infinity(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "choice " << c.choice << " input " << c.in);
        ModuleBench bench(44100, 256);
        Dither& d = bench.load(new Dither);
        bench.setParameter(0, c.choice);
        bench.setParameter(1, c.shaping);
        bench.setInputConstant(0, c.in);
        bench.runBlocks(4);
        const double step = d.stepOf(c.choice);
        double sum = 0;
        for (Sample y : bench.output(0)) {
            // A NaN output fails here too, since it compares false with everything.
            ASSERT_LE(std::fabs(y), 1.0);
            // The step is a power of two, so the division is exact and a value on the grid gives a
            // whole number.
            const double onGrid = static_cast<double>(y) / step;
            ASSERT_EQ(onGrid, std::round(onGrid));
            if (!c.allowed.empty()) {
                ASSERT_TRUE(c.allowed.count(y)) << y;
            }
            sum += y;
        }
        // Choice 4 is 8 bits with a step of 1/128, about 0.0078. Single outputs miss 0.123, but
        // the mean of 4 * 256 = 1024 of them must come within 0.01.
        if (c.choice == 4 && c.shaping == 0.8) {
            EXPECT_NEAR(sum / 1024, static_cast<double>(static_cast<Sample>(0.123f)), 0.01);
        }
        // A non-number input leaves the error feedback usable.
        bench.setInputConstant(0, 0.25);
        bench.clearOutputs();
        bench.runBlocks(1);
        EXPECT_TRUE(std::isfinite(static_cast<double>(bench.output(0).back())));
    }
}

} // namespace
} // namespace tarvik
