/*
 * Drives the basic, comb and crossover modules through a bench, block by block, and checks what
 * survives a change of type, a stop or a start. Outputs pile up from block to block, so the tests
 * clear them where sample 0 must mean the first sample after an event. Impulses turn delay lengths
 * into the index of the first sample that is not zero.
 */
#include "support/ModuleBench.h"

#include "modules/audio/filters/BasicFilter.h"
#include "modules/audio/delays/CombFilter.h"
#include "modules/audio/delays/CombFilter2.h"
#include "modules/audio/filters/CrossoverFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tarvik::test {
namespace {

std::vector<Sample> filterImpulse(size_t n)
{
    std::vector<Sample> x(n, 0);
    x[0] = 1;
    return x;
}

// Returns -1 for an output of zeros only, so it serves as the silence check too. NaN differs from
// 0 and counts as a sound.
int firstNonZeroAt(const std::vector<Sample>& y)
{
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] != 0)
            return static_cast<int>(i);
    return -1;
}

TEST(BasicFilterModule, TypeChangeRestartsFromSilence)
{
    ModuleBench bench(44100, 16);
    auto& filter = bench.load(new BasicFilter());
    bench.setParameter(0, 1);
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, 1000);
    bench.runBlocks(2);
    // After 32 samples of a constant 1 at 1000 Hz the low-pass state is near 0.99, so a state
    // carried over to the new kind would show.
    EXPECT_GT(filter.filter().outputState(), 0.5);
    // The new kind reaches the filter at the next block: it then answers as a
    // fresh filter of that kind.
    bench.setParameter(0, 3);
    // Leaves just the 16 samples of the next block, the length the fresh bench gives.
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(filter.filter().getKind(), 3);
    ModuleBench fresh(44100, 16);
    fresh.load(new BasicFilter());
    fresh.setParameter(0, 3);
    fresh.setInputConstant(0, 1);
    fresh.setInputConstant(1, 1000);
    fresh.runBlocks(1);
    EXPECT_EQ(bench.output(0), fresh.output(0));
    // start clears the states as well.
    bench.runBlocks(1);
    filter.start();
    // Kind 3 keeps its last input, which was 1 before the start, so 0 proves the clearing.
    EXPECT_EQ(filter.filter().inputState(), 0);
}

TEST(CombFilterModule, DelayFromTheInputAndRingPerSampleRate)
{
    ModuleBench bench(44100, 64);
    auto& comb = bench.load(new CombFilter());
    bench.setParameter(0, 0.0);
    bench.setParameter(1, 0.5);
    bench.setInput(0, filterImpulse(1024));
    bench.setInputConstant(1, 10);
    bench.runBlocks(16);
    // 10 ms at 44100 Hz are 441 samples.
    EXPECT_EQ(firstNonZeroAt(bench.output(0)), 441);
    EXPECT_EQ(bench.output(0)[441], Sample(0.5));

    // Delay times out of range and NaN stay inside the ring.
    bench.setInputConstant(1, 5000);
    bench.runBlocks(1);
    // 5000 ms would be 220500 samples, far more than the ring holds.
    EXPECT_EQ(comb.comb().delayLength(), 44099);

    // The limits apply in samples: 5000 ms at 11,025 Hz is the ring less one.
    bench.changeSettings(11025, 64);
    EXPECT_EQ(comb.comb().ringLength(), 11028u);
    bench.setInputConstant(1, 5000);
    bench.runBlocks(1);
    // Here 5000 ms would be 55125 samples, so the limit is again one less than the 11028 samples
    // of the ring.
    EXPECT_EQ(comb.comb().delayLength(), 11027);
}

TEST(CombFilterModule, StartClearsTheRing)
{
    ModuleBench bench(44100, 64);
    auto& comb = bench.load(new CombFilter());
    // Without feedback only the input reaches the ring (the damping state,
    // which start keeps, feeds the loop alone).
    bench.setParameter(0, 0.0);
    bench.setInput(0, filterImpulse(64));
    bench.setInputConstant(1, 5);
    bench.runBlocks(1);
    comb.start();
    bench.clearOutputs();
    // 5 ms are about 220 samples. An impulse left in the ring would come out within these 512
    // samples.
    bench.runBlocks(8);
    EXPECT_EQ(firstNonZeroAt(bench.output(0)), -1);
}

TEST(CombFilter2Module, StopBeginsFromSilenceAndStartAloneKeepsTheTail)
{
    for (bool stopFirst : {false, true}) {
        ModuleBench bench(44100, 64);
        auto& comb = bench.load(new CombFilter2());
        bench.setParameter(0, 0.9);
        bench.setInput(0, filterImpulse(64));
        bench.setInputConstant(1, 40);
        bench.runBlocks(1);
        if (stopFirst)
            comb.stop();
        comb.start();
        bench.clearOutputs();
        // These 320 samples must be long enough for an echo to fall into them, or the case without
        // stop would look silent too.
        bench.runBlocks(4);
        EXPECT_EQ(firstNonZeroAt(bench.output(0)) == -1, stopFirst) << stopFirst;
    }
}

TEST(CombFilter2Module, HugeDelayInputsAreLimited)
{
    ModuleBench bench(44100, 4096);
    bench.load(new CombFilter2());
    bench.setParameter(0, 0.0);
    bench.setInput(0, filterImpulse(70000));
    bench.setInputConstant(1, static_cast<Sample>(1e30));
    // 17 blocks are 69632 samples, a little more than the longest delay, so an impulse that came
    // later than index 65535 would still be found and reported.
    bench.runBlocks(17);
    EXPECT_EQ(firstNonZeroAt(bench.output(0)), 65535);
}

TEST(CrossoverFilterModule, FirstOrderBandsSumToTheInput)
{
    ModuleBench bench(44100, 64);
    bench.load(new CrossoverFilter());
    std::vector<Sample> x(640), f(640);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<Sample>(std::sin(0.05 * i) + 0.3 * std::sin(1.7 * i));
        // The crossover frequency climbs from 100 to 19270 Hz, since the sum must hold while the
        // coefficient moves.
        f[i] = static_cast<Sample>(100 + 30 * i);
    }
    bench.setInput(0, x);
    bench.setInput(1, f);
    bench.runBlocks(10);
    // The two bands cancel exactly in theory, so only rounding has to be allowed for.
    const double tolerance = sizeof(Sample) == 8 ? 1e-15 : 1e-6;
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(bench.output(0)[i] + bench.output(1)[i], x[i], tolerance) << i;
}

TEST(CrossoverFilterModule, TypeSwitchKeepsStatesAndStopClearsThem)
{
    ModuleBench bench(44100, 64);
    auto& module = bench.load(new CrossoverFilter());
    bench.setParameter(0, 1);
    bench.setInputConstant(0, 1);
    bench.setInputConstant(1, 500);
    bench.runBlocks(2);
    // The last sample of the second block, the level the low band must resume from.
    const Sample low = bench.output(0).back();
    // Switching away and back continues where the fifth-order paths were.
    bench.setParameter(0, 0);
    bench.runBlocks(1);
    bench.setParameter(0, 1);
    bench.clearOutputs();
    bench.runBlocks(1);
    // Paths that had been cleared would have to rise from zero again and miss this level.
    EXPECT_NEAR(bench.output(0)[0], low, 0.01);
    module.stop();
    // With the input at 0, any sound in the next block could only come from states that stop had
    // left.
    bench.setInputConstant(0, 0);
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(firstNonZeroAt(bench.output(0)), -1);
}

} // namespace
} // namespace tarvik::test
