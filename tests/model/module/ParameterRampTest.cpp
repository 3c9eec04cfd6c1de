#include "model/module/params/ParameterRamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace tarvik {
namespace {

// Gains of n samples as a block user applies them.
std::vector<double> blockGains(ParameterRamp& ramp, uint32_t n)
{
    const ParameterRamp::Block b = ramp.nextBlock(n);
    std::vector<double> out;
    double g = b.start;
    for (uint32_t t = 0; t < b.count; ++t) {
        out.push_back(g);
        g += b.step;
    }
    for (uint32_t t = b.count; t < n; ++t)
        out.push_back(b.rest);
    return out;
}

// A fade from silence prepared for its target reads its gains from the one
// fade every such ramp shares: the gains the additions give, block by block,
// step by step after a switch, and the same memory for a second ramp; a
// ramp from elsewhere, or to another target, adds its gains up.
TEST(ParameterRamp, AFadeFromSilenceReadsTheSharedFade)
{
    const uint32_t length = ParameterRamp::lengthFor(48000.0);
    auto prepared = [&](double target) {
        auto ramp = std::make_unique<ParameterRamp>();
        ramp->setLength(length, true);
        ramp->prepareFade(target);
        ramp->setTarget(target);
        return ramp;
    };
    std::vector<double> added;
    double g = 0.0;
    const double step = 0.8 / static_cast<double>(length);
    for (uint32_t t = 0; t < length; ++t) {
        added.push_back(g);
        g += step;
    }
    auto first = prepared(0.8);
    auto second = prepared(0.8);
    const ParameterRamp::Block a = first->nextBlock(100);
    const ParameterRamp::Block b = second->nextBlock(100);
    ASSERT_NE(a.gains, nullptr);
    EXPECT_EQ(a.gains, b.gains);
    EXPECT_EQ(ParameterRamp::fadeFor(0.8, length)->gains.get(), a.gains);
    EXPECT_EQ(std::vector<double>(a.gains, a.gains + 100), std::vector<double>(added.begin(), added.begin() + 100));
    EXPECT_EQ(a.rest, added[100]);
    // The rest of the fade in blocks, and in steps once switched.
    const ParameterRamp::Block more = first->nextBlock(100);
    EXPECT_EQ(std::vector<double>(more.gains, more.gains + 100),
              std::vector<double>(added.begin() + 100, added.begin() + 200));
    for (uint32_t t = 200; t < length; ++t)
        ASSERT_EQ(first->nextSample(), added[t]) << t;
    EXPECT_EQ(first->nextSample(), 0.8);
    for (uint32_t t = 100; t < length; t += 100)
        second->nextBlock(100);
    EXPECT_EQ(second->current(), 0.8);

    // Not from silence: the ramp adds its gains up, into the room given.
    second->setTarget(0.2);
    double room[64];
    const ParameterRamp::Block down = second->nextBlock(64, room, 64);
    EXPECT_EQ(down.gains, room);
    EXPECT_EQ(room[0], 0.8);
    EXPECT_EQ(room[1], 0.8 + (0.2 - 0.8) / static_cast<double>(length));
    // Prepared for another target: no shared fade for this one.
    auto other = prepared(0.8);
    other->setTarget(0.5);
    EXPECT_EQ(other->nextBlock(16).gains, nullptr);
    EXPECT_EQ(ParameterRamp::fadeFor(0.0, length), nullptr);
}

TEST(ParameterRamp, LengthFollowsTheSampleRate)
{
    const struct {
        double rate;
        uint32_t length;
    } cases[] = {{44100, 256}, {48000, 279}, {96000, 558}, {22050, 128}, {192000, 1115}, {0, 1}, {-5, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ParameterRamp::lengthFor(c.rate), c.length) << c.rate;
}

TEST(ParameterRamp, FadesInFromZeroAcrossBlocksAndLandsExactly)
{
    ParameterRamp ramp;
    ramp.setLength(256, true);
    ramp.setTarget(1.0);
    std::vector<double> all;
    for (int b = 0; b < 5; ++b) {
        auto g = blockGains(ramp, 64);
        all.insert(all.end(), g.begin(), g.end());
    }
    EXPECT_EQ(all[0], 0.0);
    EXPECT_NEAR(all[128], 0.5, 1e-12);
    EXPECT_NEAR(all[255], 255.0 / 256.0, 1e-12);
    EXPECT_EQ(all[256], 1.0);  // exactly the target once the count has run out
    EXPECT_EQ(ramp.current(), 1.0);
    EXPECT_FALSE(ramp.isRamping());
}

TEST(ParameterRamp, RampEndingInsideABlockUsesTheTargetForTheRest)
{
    ParameterRamp ramp;
    ramp.setLength(10, true);
    ramp.jumpTo(2.0);
    ramp.setTarget(0.0);
    auto g = blockGains(ramp, 16);
    EXPECT_EQ(g[0], 2.0);
    EXPECT_NEAR(g[9], 0.2, 1e-12);
    for (int t = 10; t < 16; ++t)
        EXPECT_EQ(g[t], 0.0);
}

TEST(ParameterRamp, ChangeDuringARampRestartsAFullRampFromTheGainReached)
{
    ParameterRamp ramp;
    ramp.setLength(100, true);
    ramp.setTarget(1.0);
    blockGains(ramp, 50);
    const double reached = ramp.current();
    EXPECT_NEAR(reached, 0.5, 1e-12);
    ramp.setTarget(0.0);
    auto g = blockGains(ramp, 100);
    EXPECT_DOUBLE_EQ(g[0], reached);
    EXPECT_NEAR(g[50], 0.25, 1e-12);
    EXPECT_EQ(ramp.current(), 0.0);
    EXPECT_FALSE(ramp.isRamping());
}

TEST(ParameterRamp, SetTargetFromRestartsAtTheGivenGain)
{
    ParameterRamp ramp;
    ramp.jumpTo(0.8);
    ramp.setTargetFrom(0.0, 0.8);
    EXPECT_EQ(ramp.nextSample(), 0.0);
}

// A target is pending from its setting to the next block or step, which
// takes it once: the last setting's start decides (from the gain in use or
// from the one given), a jump drops what was pending, and targets set on
// another thread are all taken, the last one landing.
TEST(ParameterRamp, APendingTargetIsTakenOnceAtTheNextBlock)
{
    ParameterRamp ramp;
    ramp.setLength(4, true);
    ramp.jumpTo(0.5);
    EXPECT_FALSE(ramp.isRamping());
    ramp.setTargetFrom(0.0, 1.0);
    ramp.setTarget(1.0);  // the last setting ramps from the gain in use
    EXPECT_TRUE(ramp.isRamping());
    EXPECT_EQ(blockGains(ramp, 4), (std::vector<double>{0.5, 0.625, 0.75, 0.875}));
    EXPECT_EQ(blockGains(ramp, 2), (std::vector<double>{1.0, 1.0}));
    EXPECT_FALSE(ramp.isRamping());  // taken: no second ramp to the same target

    ramp.setTarget(0.0);
    ramp.setTargetFrom(0.0, 0.5);  // the last setting starts at the gain given
    EXPECT_EQ(blockGains(ramp, 2), (std::vector<double>{0.0, 0.125}));
    ramp.setTarget(0.25);
    ramp.jumpTo(2.0);
    EXPECT_FALSE(ramp.isRamping());
    EXPECT_EQ(blockGains(ramp, 2), (std::vector<double>{2.0, 2.0}));

    std::thread setter([&] {
        for (int k = 1; k <= 1000; ++k)
            ramp.setTarget(k / 1000.0);
    });
    setter.join();
    EXPECT_TRUE(ramp.isRamping());
    EXPECT_EQ(ramp.nextSample(), 2.0);
    for (int t = 0; t < 3; ++t)
        ramp.nextSample();
    EXPECT_EQ(ramp.nextSample(), 1.0);
    EXPECT_FALSE(ramp.isRamping());
}

TEST(ParameterRamp, StepByStepAgreesWithBlocks)
{
    for (uint32_t blockSize : {1u, 7u, 64u, 300u}) {
        ParameterRamp a;
        ParameterRamp b;
        a.setLength(37, true);
        b.setLength(37, true);
        a.setTarget(3.0);
        b.setTarget(3.0);
        std::vector<double> blocks;
        std::vector<double> steps;
        for (uint32_t done = 0; done < 120; done += blockSize) {
            if (done == 20 || (done < 20 && done + blockSize > 20)) {
                a.setTarget(-1.0);
                b.setTarget(-1.0);
            }
            auto g = blockGains(a, blockSize);
            blocks.insert(blocks.end(), g.begin(), g.end());
            for (uint32_t t = 0; t < blockSize; ++t)
                steps.push_back(b.nextSample());
        }
        ASSERT_EQ(blocks.size(), steps.size());
        for (size_t i = 0; i < blocks.size(); ++i)
            ASSERT_EQ(blocks[i], steps[i]) << "block size " << blockSize << " sample " << i;
    }
}

TEST(ParameterRamp, NewSettingsEndARunningRampAtItsTarget)
{
    ParameterRamp ramp;
    ramp.setLength(256, true);
    ramp.setTarget(1.0);
    blockGains(ramp, 64);
    ramp.setLength(558, true);
    auto g = blockGains(ramp, 4);
    EXPECT_EQ(g[0], 1.0);
    // The next change ramps over the new length.
    ramp.setTarget(0.0);
    blockGains(ramp, 557);
    EXPECT_TRUE(ramp.isRamping());
    blockGains(ramp, 1);
    EXPECT_FALSE(ramp.isRamping());

    // Step by step, a cut ramp also lands on its target at once.
    ParameterRamp s;
    s.setLength(10, true);
    s.setTarget(4.0);
    s.nextSample();
    s.setLength(10, true);
    EXPECT_EQ(s.nextSample(), 4.0);
}

// The float form ramps in float: the same steps, sums and landing a float
// gain written out by hand makes, not double values rounded afterwards.
TEST(ParameterRamp, FloatFormComputesInFloat)
{
    FloatParameterRamp ramp;
    const uint32_t length = FloatParameterRamp::lengthFor(48000.0);
    ramp.setLength(length, true);
    ramp.setTargetFrom(0.0f, 0.3f);

    float current = 0.0f;
    float goal = 0.3f;
    float step = (goal - current) / static_cast<float>(length);
    uint32_t left = length;
    for (int block = 0; block < 8; ++block) {
        if (block == 2) {
            ramp.setTarget(1.7f);
            goal = 1.7f;
            step = (goal - current) / static_cast<float>(length);
            left = length;
        }
        const FloatParameterRamp::Block b = ramp.nextBlock(100);
        ASSERT_EQ(b.count, std::min(left, 100u)) << block;
        float g = b.start;
        for (uint32_t t = 0; t < 100; ++t) {
            const float expected = left > 0 ? current : goal;
            const float got = t < b.count ? g : b.rest;
            ASSERT_EQ(got, expected) << "block " << block << " sample " << t;
            if (t < b.count)
                g += b.step;
            if (left > 0) {
                current += step;
                if (--left == 0)
                    current = goal;
            }
        }
    }
    EXPECT_EQ(ramp.current(), 1.7f);
    EXPECT_FALSE(ramp.isRamping());
}

// A block that plays nothing settles the ramp: a pending fade and a ramp
// under way both stand on their target at once.
TEST(ParameterRamp, SettleLandsOnTheTargetAtOnce)
{
    FloatParameterRamp ramp;
    ramp.setLength(100, true);
    ramp.setTargetFrom(0.0f, 0.5f);
    ramp.settle();
    EXPECT_EQ(ramp.current(), 0.5f);
    EXPECT_FALSE(ramp.isRamping());
    const FloatParameterRamp::Block still = ramp.nextBlock(16);
    EXPECT_EQ(still.count, 0u);
    EXPECT_EQ(still.rest, 0.5f);

    ramp.setTarget(1.0f);
    ramp.nextBlock(10);
    EXPECT_TRUE(ramp.isRamping());
    ramp.settle();
    EXPECT_EQ(ramp.current(), 1.0f);
    EXPECT_FALSE(ramp.isRamping());
}

} // namespace
} // namespace tarvik
