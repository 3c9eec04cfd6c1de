/*
 * Checks the gains and routing of four fader modules, two that mix a pair of stereo signals into
 * one and two that spread one over two pairs. CrossFader and FrossCader take position and curve
 * from parameters 0 and 1 and ramp towards new gains. The basic ones read the position from an
 * input pin, sample by sample, and take just the curve from a parameter. Constant inputs of 1 make
 * an output equal to a gain, so most expectations are gain values.
 */
#include "support/ModuleBench.h"

#include "model/parameters/Parameter.h"
#include "modules/audio/crossfade/BasicCrossFader.h"
#include "modules/audio/crossfade/BasicFrossCader.h"
#include "modules/audio/crossfade/CrossFader.h"
#include "modules/audio/crossfade/FrossCader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

constexpr double kQuarterTurn = 1.5707963267948966;
// Sample may be float or double depending on the build, so the allowed error follows its size.
const double kTolerance = sizeof(Sample) == 8 ? 1e-12 : 1e-6;

// First pair carries 1 on both channels, second pair 0: output 0 shows gain A.
void feedFirstPair(ModuleBench& bench)
{
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, 1);
}

TEST(CrossFaderModule, NewModuleFadesInToEqualPowerOverOneRamp)
{
    ModuleBench bench(44100, 512);
    auto& fader = bench.load(new CrossFader());
    EXPECT_NEAR(fader.targetGainA(), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(fader.targetGainB(), std::sqrt(0.5), 1e-15);
    EXPECT_EQ(fader.rampLength(), 256u);
    feedFirstPair(bench);
    bench.runBlocks(1);
    const auto& out = bench.output(0);
    // The ramp starts from silence: sample 0 has gain 0, sample 128 half the target, and sample
    // 256 is the first at the full gain. From there the value must be exact, without rounding left
    // over from the steps.
    const double step = std::sqrt(0.5) / 256;
    for (int k : {0, 1, 128, 255})
        EXPECT_NEAR(out[k], k * step, kTolerance) << k;
    for (int k = 256; k < 512; ++k)
        ASSERT_EQ(out[k], Sample(std::sqrt(0.5))) << k;
}

TEST(CrossFaderModule, ChangeDuringARampRestartsAFullRamp)
{
    ModuleBench bench(44100, 64);
    bench.load(new CrossFader());
    feedFirstPair(bench);
    bench.runBlocks(1);
    bench.setParameter(0, 0.0);  // gain A to 1
    bench.runBlocks(6);
    // The new ramp starts where the first one stood (64/256 of the way) and
    // runs a full 256 samples from there.
    const auto& out = bench.output(0);
    // That is about 0.1768. The next sample adds 1/256 of the remaining 0.8232, giving about
    // 0.1800, and the target is reached at sample 64 + 256 = 320, inside the seven blocks run.
    const double from = 64 * std::sqrt(0.5) / 256;
    EXPECT_NEAR(out[64], from, kTolerance);
    EXPECT_NEAR(out[65], from + (1 - from) / 256, kTolerance);
    EXPECT_LT(out[64 + 255], 1.0);
    EXPECT_EQ(out[64 + 256], 1.0);
}

TEST(CrossFaderModule, RampLengthFollowsTheSampleRate)
{
    ModuleBench bench(44100, 64);
    auto& fader = bench.load(new CrossFader());
    // Eight blocks are 512 samples, enough to finish the opening ramp, so the one measured below
    // starts from a settled gain.
    bench.runBlocks(8);
    bench.changeSettings(96000, 64);
    // 256 * 96000 / 44100 is 557.3, and the ramp takes the next whole count.
    EXPECT_EQ(fader.rampLength(), 558u);
    feedFirstPair(bench);
    // Restarts the recorded output, so index 0 below is the first sample of the new ramp.
    bench.clearOutputs();
    bench.setParameter(0, 0.0);
    bench.runBlocks(10);
    EXPECT_LT(bench.output(0)[557], 1.0);
    EXPECT_EQ(bench.output(0)[558], 1.0);
}

TEST(CrossFaderModule, BlocksAndStepsAgreeThroughParameterChanges)
{
    ModuleBench blocks(44100, 64), steps(44100, 64);
    blocks.load(new FrossCader());
    steps.load(new FrossCader());
    for (auto* bench : {&blocks, &steps}) {
        bench->setInputConstant(0, 1);
        bench->setInputConstant(1, -0.5);
    }
    // Pairs of parameter id and value: id 0 is the position, id 1 the curve. The changes come 192
    // samples apart, less than the 256 CrossFader ramps for at this rate, so they can fall into a
    // running ramp. The outputs are compared exactly, without a tolerance.
    const std::pair<int, double> changes[] = {{0, 0.2}, {1, 5}, {0, 1.5}, {1, 2}, {0, 0.0}};
    for (const auto& [id, value] : changes) {
        blocks.runBlocks(3);
        steps.runSamples(3 * 64);
        blocks.setParameter(id, value);
        steps.setParameter(id, value);
    }
    blocks.runBlocks(6);
    steps.runSamples(6 * 64);
    for (size_t pin = 0; pin < 4; ++pin)
        EXPECT_EQ(blocks.output(pin), steps.output(pin)) << pin;
}

TEST(CrossFaderModule, FaderTexts)
{
    ModuleBench bench(44100, 64);
    auto& fader = bench.load(new CrossFader());
    struct Case {
        double theta;
        const char* text;
    };
    // Between the named points the text is theta / (pi/4) - 1, which runs from -1 at the left to 1
    // at the right: 0.5 gives 0.63662 - 1 = -0.363380.
    const Case cases[] = {{0.0, "Left Signal"}, {kQuarterTurn / 2, "Both Signals"}, {kQuarterTurn, "Right Signal"},
                          {0.5, "-0.363380"}, {1.0, "0.273240"}};
    for (const auto& c : cases) {
        bench.setParameter(0, c.theta);
        std::string text;
        fader.formatValue(fader.getParameter(0), text);
        EXPECT_EQ(text, c.text) << c.theta;
    }
    std::string other;
    fader.formatValue(fader.getParameter(1), other);
    EXPECT_FALSE(other.empty());
}

TEST(CrossFaderModule, RoutingOfBothKinds)
{
    ModuleBench mix(44100, 64);
    mix.load(new CrossFader());
    mix.setParameter(1, 1);  // linear: A = B = 0.5 at the middle
    const Sample in[4] = {1, 2, 4, 8};
    for (size_t pin = 0; pin < 4; ++pin)
        mix.setInputConstant(pin, in[pin]);
    // Five blocks are 320 samples, past the end of the ramp, so the last sample shows the settled
    // gains: 2.5 on the first channel and 5 on the second.
    mix.runBlocks(5);
    EXPECT_NEAR(mix.output(0).back(), 0.5 * 1 + 0.5 * 4, kTolerance);
    EXPECT_NEAR(mix.output(1).back(), 0.5 * 2 + 0.5 * 8, kTolerance);

    ModuleBench split(44100, 64);
    split.load(new FrossCader());
    split.setParameter(1, 1);
    split.setParameter(0, kQuarterTurn);
    split.setInputConstant(0, 3);
    split.setInputConstant(1, 5);
    split.runBlocks(5);
    // At the right end the first pair is shut and the second passes both channels unchanged.
    const Sample expected[4] = {0, 0, 3, 5};
    for (size_t pin = 0; pin < 4; ++pin)
        EXPECT_EQ(split.output(pin).back(), expected[pin]) << pin;
}

TEST(BasicCrossFaderModule, EndsPassOnePairAtUnityForEveryType)
{
    for (bool fanOut : {false, true}) {
        for (int type = 0; type < 9; ++type) {
            SCOPED_TRACE(std::to_string(type) + (fanOut ? " fader-cross" : " crossfader"));
            ModuleBench bench(44100, 4);
            if (fanOut)
                bench.load(new BasicFrossCader());
            else
                bench.load(new BasicCrossFader());
            bench.setParameter(0, type);
            // The position pin follows the audio pins: two in the fan-out module, four in the
            // mixing one.
            const size_t positionPin = fanOut ? 2 : 4;
            bench.setInput(positionPin, {0, 0, 1, 1});
            for (size_t pin = 0; pin < positionPin; ++pin)
                bench.setInputConstant(pin, 1);
            bench.runBlocks(1);
            // The fader-cross shows each gain on its own output; the
            // crossfader, fed 1 on both pairs, their sum.
            if (fanOut) {
                EXPECT_EQ(bench.output(0)[0], 1);
                EXPECT_EQ(bench.output(2)[0], 0);
                // The tolerance lets a curve end a rounding error away from zero, as the cosine of
                // a quarter turn in double does at about 6e-17.
                EXPECT_NEAR(bench.output(0)[2], 0, 1e-16);
                EXPECT_EQ(bench.output(2)[2], 1);
            } else {
                EXPECT_EQ(bench.output(0)[0], 1);
                EXPECT_NEAR(bench.output(0)[2], 1, 1e-15);
            }
        }
    }
}

TEST(BasicCrossFaderModule, GainsFollowTheFadeInputSampleBySample)
{
    ModuleBench bench(44100, 8);
    bench.load(new BasicFrossCader());
    bench.setParameter(0, 1);
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, -1);
    // With curve 1 the gains are 1 - p and p, and positions outside 0..1 are not limited: -0.5
    // gives 1.5 and -0.5.
    bench.setInput(2, {0.5, 0.25, -0.5, 1.5, 0, 1, 0.75, 0.5});
    bench.runBlocks(1);
    const std::vector<Sample> a = {0.5, 0.75, 1.5, -0.5, 1, 0, 0.25, 0.5};
    const std::vector<Sample> b = {0.5, 0.25, -0.5, 1.5, 0, 1, 0.75, 0.5};
    EXPECT_EQ(bench.output(0), a);
    EXPECT_EQ(bench.output(2), b);
    for (size_t k = 0; k < a.size(); ++k)
        EXPECT_EQ(bench.output(1)[k], -a[k]);
}

} // namespace
} // namespace tarvik::test
