/*
 * Runs three mixing modules on a test bench and compares the captured outputs with known gains. A
 * typical case loads a module, feeds constants into its inputs, may set a parameter, runs blocks
 * and reads the capture, whose indexes count samples across block borders. A constant input of 1
 * makes an output equal to its gain, so the glides of Pan and CSP5 can be read straight from the
 * samples. Where one bench runs by blocks and another by single samples, both must give the same
 * signal.
 */
#include "modules/audio/mixing/CSP5.h"
#include "modules/audio/mixing/Pan.h"
#include "modules/audio/mixing/StereoSqueezer.h"

#include "model/registry/Generator0.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvik {
namespace {

using test::ModuleBench;

TEST(Pan, IdentityAndParameter)
{
    std::unique_ptr<Nodlet> pan(Generator0<Pan>().create());
    EXPECT_EQ(pan->getTypeId(), "com.tarvik.Pan");
    EXPECT_EQ(pan->getInstanceName(), "Pan");
    EXPECT_EQ(pan->getNumInputs(SignalSample), 1u);
    EXPECT_EQ(pan->getNumOutputs(SignalSample), 2u);
    EXPECT_TRUE(pan->hasFlags(Nodlet::FlagStepByStep));
    Parameter* p = pan->getParameter(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getName(), "Pan");
    double v = 0;
    p->getValue(v);
    EXPECT_EQ(v, Pan::kQuarterPi);
    EXPECT_EQ(p->getMax(), Pan::kHalfPi);
}

TEST(Pan, FadesInToTheCentreGains)
{
    // At 44100 Hz the gains rise in a straight line from 0 over 256 samples. Five blocks of 64
    // give 320 samples, so the glide crosses several block borders and index 256 is the first
    // sample at full gain.
    ModuleBench bench(44100, 64);
    bench.load(new Pan);
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(5);
    const auto& l = bench.output(0);
    const auto& r = bench.output(1);
    EXPECT_EQ(l[0], 0.0);
    EXPECT_NEAR(l[128], 0.7071067811865476 * 128 / 256, 1e-6);
    EXPECT_EQ(l[256], Sample(0.7071067811865476));
    EXPECT_EQ(r[256], Sample(0.7071067811865475));
    EXPECT_EQ(l.back(), Sample(0.7071067811865476));
}

TEST(Pan, HardPositionsAndGlidesAcrossAndWithinBlocks)
{
    ModuleBench bench(44100, 1024);
    bench.load(new Pan);
    bench.setInputConstant(0, 2.0);
    bench.setParameter(0, 0.0);
    bench.runBlocks(1);  // the glide ends inside the block
    // Index 300 lies past the 256 glide samples but still inside the block of 1024, so the target
    // gains must hold exactly once the glide has ended.
    EXPECT_EQ(bench.output(0)[300], 2.0);
    EXPECT_EQ(bench.output(1)[300], 0.0);
    bench.setParameter(0, Pan::kHalfPi);
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(1).back(), 2.0);
    // The cosine of the double nearest to half pi is about 6.1e-17, not zero, so the left side
    // keeps this tiny remainder.
    EXPECT_EQ(bench.output(0).back(), Sample(2.0 * 6.123233995736766e-17));

    // New settings during a glide: the next block uses the targets.
    ModuleBench short_(44100, 64);
    short_.load(new Pan);
    short_.setInputConstant(0, 1.0);
    short_.runBlocks(1);
    short_.changeSettings(48000, 64);
    short_.runBlocks(1);
    // Index 64 is the first sample after the change of settings. A glide that went on would give
    // only 0.7071 * 64 / 256, about 0.177, at this point.
    EXPECT_EQ(short_.output(0)[64], Sample(0.7071067811865476));
}

TEST(Pan, BlockAndStepRunsAgree)
{
    ModuleBench blocks(48000, 64), steps(48000, 64);
    for (ModuleBench* b : {&blocks, &steps}) {
        b->load(new Pan);
        b->setInputConstant(0, 1.0);
    }
    ModuleBench::runBoth(blocks, steps, 3);
    // The second position is set on both benches after the same 192 samples, so both start the new
    // glide from the same state.
    for (ModuleBench* b : {&blocks, &steps})
        b->setParameter(0, 0.3);
    ModuleBench::runBoth(blocks, steps, 6);
    ModuleBench::expectSameOutputs(blocks, steps, 1e-6);
}

TEST(Pan, ValueTexts)
{
    // The text is the distance from the centre in units of a quarter pi: 1.0 / 0.785398 - 1 gives
    // 0.273240. The two ends and the centre read as words instead.
    Pan pan;
    Parameter* p = pan.getParameter(0);
    const struct {
        double v;
        const char* text;
    } cases[] = {{0.0, "Left Signal"},   {Pan::kQuarterPi, "Both Signals"}, {Pan::kHalfPi, "Right Signal"},
                 {1.0, "0.273240"},      {0.78, "-0.006873"}};
    for (const auto& c : cases) {
        p->setValue(c.v);
        std::string text;
        pan.formatValue(p, text);
        EXPECT_EQ(text, c.text) << c.v;
    }
}

TEST(CSP5, GainsAtTheTableAngles)
{
    const struct {
        double angle;
        double g[5];
    } cases[] = {
        {0, {-0.04013, 0.20084, 0.93095, 0.20084, -0.04013}},
        {30, {-0.01168, -0.07651, 0.49525, 0.84485, 0.00950}},
        {-30, {0.00950, 0.84485, 0.49525, -0.07651, -0.01168}},
        {90, {-0.02578, -0.06292, -0.10030, 0.36260, 0.91902}},
        {110, {0.09389, -0.12684, -0.05495, 0.20613, 0.97082}},
        {180, {0.67893, -0.11404, -0.07155, -0.11404, 0.67893}},
        {-180, {0.67893, -0.11404, -0.07155, -0.11404, 0.67893}},
    };
    // Opposite angles mirror the row: 30 and -30 swap outputs 0 with 4 and 1 with 3, and 180
    // equals -180. The tolerance is just above half a unit of the fifth decimal, the rounding of
    // the listed gains.
    for (const auto& c : cases) {
        double g[5];
        CSP5::gainsFor(c.angle, g);
        for (int o = 0; o < 5; ++o)
            EXPECT_NEAR(g[o], c.g[o], 6e-6) << c.angle << " output " << o;
    }
}

TEST(CSP5, FadesInThenPansTheInput)
{
    ModuleBench bench(44100, 128);
    CSP5& csp = bench.load(new CSP5);
    EXPECT_EQ(csp.getTypeId(), "com.tarvik.CSP5");
    EXPECT_EQ(csp.getInstanceName(), "Continuous Surround Panner");
    EXPECT_EQ(csp.getConnectors(Nodlet::Outputs)[2].name, "C");
    EXPECT_EQ(csp.getConnectors(Nodlet::Outputs)[4].name, "Rs");
    bench.setInputConstant(0, 1.0);
    bench.runBlocks(3);
    EXPECT_EQ(bench.output(2)[0], 0.0);
    // Halfway through the 256 samples of fade-in the centre output has half of its gain for angle
    // 0.
    EXPECT_NEAR(bench.output(2)[128], 0.93095 * 0.5, 1e-5);
    EXPECT_NEAR(bench.output(2)[256], 0.93095, 1e-5);
    EXPECT_NEAR(bench.output(0)[300], -0.04013, 1e-5);

    bench.setParameter(0, 30);
    ModuleBench steps(44100, 128);
    steps.load(new CSP5);
    steps.setInputConstant(0, 1.0);
    // 384 single samples match the three blocks of 128 already run on the other bench, so both
    // have finished the fade-in before the angle changes.
    steps.runSamples(384);
    steps.setParameter(0, 30);
    // Dropping the first capture leaves just the move to 30 degrees for the comparison and for
    // back().
    bench.clearOutputs();
    bench.runBlocks(3);
    steps.clearOutputs();
    steps.runSamples(384);
    ModuleBench::expectSameOutputs(bench, steps, 1e-6);
    EXPECT_NEAR(bench.output(3).back(), 0.84485, 1e-5);
}

TEST(StereoSqueezer, WidthMixesThePair)
{
    const struct {
        double width;
        double direct, opposite;
    } cases[] = {{1.0, 1.0, 0.0}, {0.0, 0.5, 0.5}, {0.5, 0.75, 0.25}};
    // The gains are (1 + width) / 2 for the own side and (1 - width) / 2 for the other. Width 0.5
    // gives 0.75 and 0.25, so the left output at index 1 is 0.75 * 1 + 0.25 * 3 = 1.5.
    for (const auto& c : cases) {
        ModuleBench bench(44100, 64);
        StereoSqueezer& s = bench.load(new StereoSqueezer);
        bench.setParameter(0, c.width);
        EXPECT_EQ(s.directGain(), c.direct);
        EXPECT_EQ(s.oppositeGain(), c.opposite);
        bench.setInput(0, {0.1234567, 1.0});
        bench.setInput(1, {-0.7654321, 3.0});
        bench.runBlocks(1);
        EXPECT_EQ(bench.output(0)[1], Sample(c.direct * 1.0 + c.opposite * 3.0)) << c.width;
        EXPECT_EQ(bench.output(1)[1], Sample(c.direct * 3.0 + c.opposite * 1.0)) << c.width;
        // At full width the pair must pass unchanged to the last bit, which is tested with values
        // that have no exact binary form.
        if (c.width == 1.0) {
            EXPECT_EQ(bench.output(0)[0], Sample(0.1234567));
            EXPECT_EQ(bench.output(1)[0], Sample(-0.7654321));
        }
    }
}

} // namespace
} // namespace tarvik
