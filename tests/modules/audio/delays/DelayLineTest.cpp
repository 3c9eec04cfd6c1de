/*
 * Exercises a delay module whose delay comes either from an input pin, in samples, or from a
 * parameter, in milliseconds, chosen by the constructor argument. The audio lives in a ring that
 * processing reads and writes but doesn't resize: it requests a larger or silent ring, the idle
 * pass builds it, and a later block takes it over. Tests that need a grown or cleared ring
 * therefore run a block, then the idle pass, then more blocks. The rest covers interpolation, odd
 * delay values, stopping and starting, and agreement between block and step processing.
 */
#include "modules/audio/delays/DelayLine.h"

#include "model/registry/Generator0.h"
#include "model/registry/Generator1.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvik {
namespace {

using test::ModuleBench;

// Starts at 1, so a 0 in the output can only mean an empty part of the ring, and any other whole
// value v tells that input sample v - 1 was read.
std::vector<Sample> rampSignal(size_t n)
{
    std::vector<Sample> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = Sample(i + 1);
    return s;
}

TEST(DelayLine, ParametersPinsAndIdentity)
{
    ModuleBench bench;
    DelayLine& fromInput = bench.load(static_cast<DelayLine*>(Generator0<DelayLine>().create()));
    EXPECT_EQ(fromInput.getTypeId(), "com.tarvik.DelayLine");
    EXPECT_EQ(fromInput.getInstanceName(), "Delay Line");
    EXPECT_TRUE(fromInput.hasFlags(Nodlet::FlagStepByStep));
    ASSERT_EQ(fromInput.getNumInputs(SignalSample), 3u);
    EXPECT_EQ(fromInput.getNumOutputs(SignalSample), 1u);
    const auto& pins = fromInput.getConnectors(Nodlet::Inputs);
    EXPECT_EQ(pins[0].name, "Audio Input");
    EXPECT_EQ(pins[1].name, "Delay Length (in samples) [0, 4194304]");
    EXPECT_EQ(pins[2].name, "Clear Contents Trigger");
    // Id 1 is the delay time and exists just in the parameter form; here the delay comes from a
    // pin. Id 2 keeps its number in spite of the gap.
    EXPECT_EQ(fromInput.getParameter(1), nullptr);
    EXPECT_EQ(fromInput.ringSize(), 131072u);

    Parameter* interpolation = fromInput.getParameter(0);
    ASSERT_NE(interpolation, nullptr);
    EXPECT_EQ(interpolation->getName(), "Interpolation");
    EXPECT_EQ(interpolation->getChoices(),
              (std::vector<std::string>{"Truncation", "Rounding", "2-point linear", "4-point spline4",
                                        "4-point hermite", "6-point spline"}));
    EXPECT_EQ(interpolation->getMax(), 5.0);
    Parameter* immediate = fromInput.getParameter(2);
    ASSERT_NE(immediate, nullptr);
    EXPECT_EQ(immediate->getName(), "Immediate buffer clearing");
    EXPECT_EQ(immediate->getType(), Parameter::BoolType);

    ModuleBench bench2;
    // Argument 1 selects the parameter form, which has its own type id and no delay pin, so the
    // clear trigger moves up to pin 1.
    DelayLine& fromParameter = bench2.load(static_cast<DelayLine*>(Generator1<DelayLine, int32_t>(1).create()));
    EXPECT_EQ(fromParameter.getTypeId(), "com.tarvik.DelayLine2");
    ASSERT_EQ(fromParameter.getNumInputs(SignalSample), 2u);
    EXPECT_EQ(fromParameter.getConnectors(Nodlet::Inputs)[1].name, "Clear Contents Trigger");
    Parameter* time = fromParameter.getParameter(1);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->getName(), "Delay time in ms");
    EXPECT_EQ(time->getMax(), 10000.0);
    EXPECT_EQ(time->getUnit(), "ms");
    EXPECT_EQ(time->getDecimals(), 5);
    EXPECT_EQ(bench2.parameter(1), 10.0);
}

TEST(DelayLine, WholeDelaysFromTheInput)
{
    const struct {
        Sample delay;
        int interpolation;
        // The shift is the whole number of samples the output lags. A delay of 10.7 reads 10
        // samples back with both choice 0 and choice 1. The interpolating choices must return
        // whole delays exactly, without smearing neighbours in.
        size_t shift;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {100, 0, 100}, {10.7, 1, 10}, {10.7, 0, 10}, {3, 2, 3}, {3, 4, 3}, {5, 5, 5}};
    for (const auto& c : cases) {
        ModuleBench bench(44100, 64);
        bench.load(new DelayLine(0));
        bench.setParameter(0, c.interpolation);
        const auto x = rampSignal(256);
        bench.setInput(0, x);
        bench.setInputConstant(1, c.delay);
        bench.runBlocks(4);
        const auto& y = bench.output(0);
        for (size_t t = 0; t < 256; ++t)
            ASSERT_EQ(y[t], t < c.shift ? Sample(0) : x[t - c.shift]) << c.delay << " interpolation " << c.interpolation;
    }
}

TEST(DelayLine, FractionalDelaysInterpolate)
{
    // A slow sine read 10.25 samples late: every interpolating reader lands
    // close to the true value; parabolas come out (all but) exactly.
    std::vector<Sample> sine(512);
    std::vector<Sample> parabola(512);
    for (size_t i = 0; i < sine.size(); ++i) {
        sine[i] = Sample(std::sin(2 * M_PI * i / 64.0));
        parabola[i] = Sample(double(i) * i);
    }
    for (int interpolation = 2; interpolation <= 5; ++interpolation) {
        ModuleBench bench(44100, 128);
        bench.load(new DelayLine(0));
        bench.setParameter(0, interpolation);
        bench.setInput(0, sine);
        bench.setInputConstant(1, 10.25);
        bench.runBlocks(4);
        // Starting at 20 puts the read position at 9.75 or later, so the neighbours an
        // interpolating reader needs have been written and the empty start of the ring doesn't mix
        // in.
        for (size_t t = 20; t < 512; ++t)
            ASSERT_NEAR(bench.output(0)[t], std::sin(2 * M_PI * (t - 10.25) / 64.0), 2e-3)
                << "interpolation " << interpolation << " at " << t;

        ModuleBench straight(44100, 128);
        straight.load(new DelayLine(0));
        straight.setParameter(0, interpolation);
        straight.setInput(0, parabola);
        straight.setInputConstant(1, 10.25);
        straight.runBlocks(1);
        // Linear reading of a square errs by f * (1 - f), here 0.25 * 0.75. At t = 20 the position
        // is 9.75: the line between 81 and 100 gives 95.25, while the square is 95.0625.
        const double expected = interpolation == 2 ? 0.1875 : 0.0;  // the chord of a parabola lies above it
        // The end at 110 stays inside the single block of 128 and keeps the squares below 10,000,
        // where a float still resolves about 0.001, within the tolerance.
        for (size_t t = 20; t < 110; ++t)
            ASSERT_NEAR(straight.output(0)[t] - (t - 10.25) * (t - 10.25), expected, 4e-3)
                << "interpolation " << interpolation << " at " << t;
    }
}

TEST(DelayLine, LongDelaysGrowTheRingWithinItsBound)
{
    ModuleBench bench(44100, 1024);
    DelayLine& line = bench.load(new DelayLine(0));
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, 200000);
    // Processing only asks for the larger ring; the idle pass makes it and
    // the next block takes it, empty.
    bench.runBlocks(1);
    EXPECT_EQ(line.ringSize(), 131072u);
    bench.runIdle();
    // The larger ring comes into use at sample 1024 and holds nothing of the first block, so the
    // first 1 appears at 1024 + 200000 = 201024. The 197 blocks in total reach 201728 samples.
    bench.runBlocks(196);
    EXPECT_EQ(line.ringSize(), 262144u);
    const auto& y = bench.output(0);
    EXPECT_EQ(y[201023], 0);
    EXPECT_EQ(y[201024], 1);

    // A delay exactly the ring's size must not read the sample just written.
    ModuleBench exact(44100, 1024);
    DelayLine& e = exact.load(new DelayLine(0));
    exact.setInput(0, rampSignal(140000));
    // The ring must be larger than the delay, not equal to it, so 131072 asks for 262144. The new
    // ring starts with input sample 1024, whose value 1025 appears at 1024 + 131072 = 132096.
    exact.setInputConstant(1, 131072);
    exact.runBlocks(1);
    exact.runIdle();
    exact.runBlocks(136);
    EXPECT_EQ(e.ringSize(), 262144u);
    EXPECT_EQ(exact.output(0)[132095], 0);
    EXPECT_EQ(exact.output(0)[132096], 1025);
    EXPECT_EQ(exact.output(0)[135000], Sample(135000 - 131072 + 1));
}

TEST(DelayLine, UntilTheRingHasGrownALongerDelayReadsTheLongestItHolds)
{
    ModuleBench bench(44100, 1024);
    DelayLine& line = bench.load(new DelayLine(0));
    bench.setInput(0, rampSignal(204800));
    bench.setInputConstant(1, 200000);
    // No idle pass runs here, so the larger ring is not made. The delay is held at ring size - 1 =
    // 131071, and output 150000 shows input 18929, whose value is 18930.
    bench.runBlocks(200);
    EXPECT_EQ(line.ringSize(), 131072u);
    EXPECT_EQ(bench.output(0)[131070], 0);
    EXPECT_EQ(bench.output(0)[150000], Sample(150000 - 131071 + 1));
}

TEST(DelayLine, DelaysFromTheInputAreBoundedAndNaNIsNoDelay)
{
    // Huge and infinite delays are limited to 4194304 samples, the top of the pin's range. As the
    // ring has to exceed the delay, that takes the next power of two, 8388608.
    const struct {
        Sample delay;
        uint32_t ring;
        Sample first;
    } cases[] = {{std::numeric_limits<Sample>::quiet_NaN(), 131072, 1},
                 {-50, 131072, 1},
                 {Sample(1e12), 8388608, 0},
                 {std::numeric_limits<Sample>::infinity(), 8388608, 0}};
    for (const auto& c : cases) {
        ModuleBench bench(44100, 64);
        DelayLine& line = bench.load(new DelayLine(0));
        bench.setParameter(0, 5);
        bench.setInputConstant(0, 1);
        bench.setInputConstant(1, c.delay);
        bench.runBlocks(1);
        // Without this pass the long delays would still show the initial ring size in the check
        // below.
        bench.runIdle();
        bench.runBlocks(1);
        EXPECT_EQ(line.ringSize(), c.ring) << c.delay;
        // NaN and negative delays fall back to no delay (raised to 2 by the
        // 6-point reader), so the signal shows up right away.
        EXPECT_EQ(bench.output(0)[127], c.first) << c.delay;
    }
}

TEST(DelayLine, DelayTimeParameterFollowsTheSampleRate)
{
    ModuleBench bench(44100, 256);
    DelayLine& line = bench.load(new DelayLine(1));
    // 10 ms at 44,100 Hz are 441 samples. The value is recomputed when the settings or the
    // parameter change, before another block runs: 480 at 48,000 Hz, then 120 for 2.5 ms.
    EXPECT_EQ(line.delayInSamples(), 441.0);
    std::vector<Sample> impulse(1, 1);
    bench.setInput(0, impulse);
    bench.runBlocks(2);
    EXPECT_EQ(bench.output(0)[441], 1);
    EXPECT_EQ(bench.output(0)[440], 0);
    bench.changeSettings(48000, 256);
    EXPECT_EQ(line.delayInSamples(), 480.0);
    bench.setParameter(1, 2.5);
    EXPECT_EQ(line.delayInSamples(), 120.0);
}

TEST(DelayLine, DeferredClearSilencesUntilTheIdlePass)
{
    ModuleBench bench(44100, 64);
    DelayLine& line = bench.load(new DelayLine(0));
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, 10);
    std::vector<Sample> trigger(200, 0);
    // Just below 1, so it must not trigger; the clearing starts with the 1 at sample 100.
    trigger[70] = Sample(0.999);
    trigger[100] = 1;
    bench.setInput(2, trigger);
    bench.runBlocks(3);
    EXPECT_TRUE(line.isClearPending());
    const auto& y = bench.output(0);
    EXPECT_EQ(y[70], 1);
    EXPECT_EQ(y[99], 1);
    // With a delay of 10 an emptied ring would sound again at 110. Silence up to the end of the
    // third block shows that the output stays muted while the clearing is pending.
    for (size_t t = 100; t < 192; ++t)
        ASSERT_EQ(y[t], 0) << t;

    bench.runIdle();
    EXPECT_FALSE(line.isClearPending());
    bench.clearOutputs();
    bench.runBlocks(1);
    // The ring was zeroed: the delayed signal comes back after the delay.
    EXPECT_EQ(bench.output(0)[9], 0);
    EXPECT_EQ(bench.output(0)[10], 1);
}

TEST(DelayLine, ImmediateClearZeroesTheRingAndKeepsRunning)
{
    ModuleBench bench(44100, 64);
    bench.load(new DelayLine(0));
    bench.setParameter(2, 1);
    std::vector<Sample> x(128, 1);
    bench.setInput(0, x);
    bench.setInputConstant(1, 10);
    std::vector<Sample> trigger(64, 0);
    // The ring is zeroed before sample 40 is written, so that sample survives and comes out at 50.
    // The ten outputs from 40 to 49 read zeroed positions.
    trigger[40] = 1;
    bench.setInput(2, trigger);
    bench.runBlocks(2);
    const auto& y = bench.output(0);
    EXPECT_EQ(y[39], 1);
    for (size_t t = 40; t < 50; ++t)
        EXPECT_EQ(y[t], 0) << t;
    EXPECT_EQ(y[50], 1);
}

// Rings pass between the idle pass and processing through a hand-over: a
// grown ring and the silent ring of a deferred clearing are made and the
// rings they replace freed by the idle pass, never inside processing.
TEST(DelayLine, RingsAreMadeAndFreedOutsideProcessing)
{
    ModuleBench bench(44100, 64);
    DelayLine& line = bench.load(new DelayLine(0));
    bench.setInput(0, rampSignal(64 * 8));
    bench.setInputConstant(1, 200000);
    bench.runBlocks(1);
    bench.runIdle();
    // This block takes over the grown ring; the ring it replaces is left for a later idle pass to
    // free.
    bench.runBlocks(1);
    EXPECT_GT(line.ringSize(), DelayLine::kInitialSize);
    std::vector<Sample> trigger(64 * 8, 0);
    // Sample 133 lies in the third block. Two blocks have run by now, so the trigger is still
    // ahead.
    trigger[64 * 2 + 5] = 1;
    bench.setInput(2, trigger);
    bench.runBlocks(2);
    EXPECT_TRUE(line.isClearPending());
    bench.runIdle();
    // Processing picks up the silent ring here, and the idle pass after it can free the old one.
    // The allocation and free counts at the end cover both exchanges.
    bench.runBlocks(2);
    bench.runIdle();
    EXPECT_FALSE(line.isClearPending());
    EXPECT_GT(line.ringSize(), DelayLine::kInitialSize);
    EXPECT_EQ(bench.processingAllocations(), 0u);
    EXPECT_EQ(bench.processingFrees(), 0u);
}

TEST(DelayLine, StopFreesTheRingAndStartBeginsEmpty)
{
    ModuleBench bench(44100, 1024);
    DelayLine& line = bench.load(new DelayLine(0));
    bench.setInputConstant(0, 1);
    // More than the initial 131072 samples, so the ring has to double before the stop. A restart
    // goes back to the initial size, not the grown one.
    bench.setInputConstant(1, 150000);
    bench.runBlocks(1);
    bench.runIdle();
    bench.runBlocks(1);
    EXPECT_EQ(line.ringSize(), 262144u);
    line.stop();
    EXPECT_EQ(line.ringSize(), 0u);
    line.start();
    EXPECT_EQ(line.ringSize(), 131072u);
    // Set while the restarted ring is still empty, so any sound before output 5 would be left over
    // from the earlier run.
    bench.setInputConstant(1, 5);
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[4], 0);
    EXPECT_EQ(bench.output(0)[5], 1);
}

TEST(DelayLine, StepsAgreeWithBlocksAndClearAtOnce)
{
    std::vector<Sample> x(1200);
    std::vector<Sample> d(1200);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = Sample(std::sin(0.05 * i));
        // The delay swings between 5 and 35 samples with changing fractions, so block and step
        // processing have to follow a moving read position in the same way.
        d[i] = Sample(20 + 15 * std::sin(0.003 * i));
    }
    for (int interpolation : {0, 2, 3, 4, 5}) {
        ModuleBench blocks(44100, 128);
        ModuleBench steps(44100, 128);
        blocks.load(new DelayLine(0));
        steps.load(new DelayLine(0));
        for (ModuleBench* b : {&blocks, &steps}) {
            b->setParameter(0, interpolation);
            b->setInput(0, x);
            b->setInput(1, d);
        }
        // Nine blocks of 128 are 1152 samples, within the 1200 prepared for both inputs.
        ModuleBench::runBoth(blocks, steps, 9);
        ModuleBench::expectSameOutputs(blocks, steps);
    }

    // Step by step a trigger clears at once, whatever the immediate flag says.
    ModuleBench steps(44100, 64);
    DelayLine& line = steps.load(new DelayLine(0));
    steps.setInputConstant(0, 1);
    steps.setInputConstant(1, 4);
    std::vector<Sample> trigger(20, 0);
    trigger[10] = 1;
    steps.setInput(2, trigger);
    steps.runSamples(20);
    // No idle pass has run, so nothing may be left for one. The delay of 4 gives zeros from 10 to
    // 13, and 14 brings back the sample written at the trigger.
    EXPECT_FALSE(line.isClearPending());
    EXPECT_EQ(steps.output(0)[9], 1);
    EXPECT_EQ(steps.output(0)[10], 0);
    EXPECT_EQ(steps.output(0)[13], 0);
    EXPECT_EQ(steps.output(0)[14], 1);
}

} // namespace
} // namespace tarvik
