/*
 * Runs the envelope, follower and smoother modules in a bench, which loads a module, feeds its
 * inputs and gathers its outputs by block or by single sample. Coefficients are read from the
 * module itself, and the outputs show that the audio path uses them. The tests tell apart settings
 * that apply at once, such as the decay parameter, from those read at the next block, such as a
 * decay time on an input. They also pin down which state survives a stop or a change of sample
 * rate.
 */
#include "support/ModuleBench.h"

#include "modules/audio/envelopes/BasicExpEnvelope.h"
#include "modules/audio/envelopes/BasicSmoother.h"
#include "modules/audio/envelopes/EnvelopeFollower.h"
#include "modules/audio/envelopes/ExpEnvelope.h"
#include "modules/audio/envelopes/NodletAR.h"
#include "modules/audio/envelopes/Smoother.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tarvik::test {
namespace {

// A single one at index at, which must be below n. It serves as a trigger for the envelopes.
std::vector<Sample> envelopeImpulse(size_t n, size_t at = 0)
{
    std::vector<Sample> x(n, 0);
    x[at] = 1;
    return x;
}

// Index of the first sample at or above the level, or -1.
int firstAtLeast(const std::vector<Sample>& y, double level)
{
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] >= level)
            return static_cast<int>(i);
    return -1;
}

TEST(ExpEnvelopeModule, CoefficientAndGateLengthAtTheDefault)
{
    ModuleBench bench(44100, 512);
    auto& env = bench.load(new ExpEnvelope());
    EXPECT_NEAR(env.envelope().coefficient(), 0.9989666172012, 1e-12);
    bench.setInput(0, envelopeImpulse(10240));
    // Twenty blocks of 512 are 10240 samples, enough to see the gate close after 8908.
    bench.runBlocks(20);
    const auto& level = bench.output(0);
    const auto& gate = bench.output(1);
    EXPECT_EQ(level[0], 1);
    int gateLength = 0;
    for (Sample g : gate)
        gateLength += g == 1 ? 1 : 0;
    EXPECT_EQ(gateLength, 8908);
    EXPECT_EQ(gate[8907], 1);
    EXPECT_EQ(gate[8908], 0);
    // The default of 100 ms reaches 1/100 after 101 ms, and 101 * 44.1 is 4454 samples.
    EXPECT_NEAR(level[4454], 0.01, 1e-4);

    bench.setParameter(0, 0);
    // No block runs between the parameter change and this check: the module works out the
    // coefficient straight away.
    EXPECT_NEAR(env.envelope().coefficient(), 0.9008418, 1e-7);
}

TEST(ExpEnvelopeModule, SampleRateChangeKeepsTheTimeAndRestartsFromSilence)
{
    ModuleBench bench(44100, 64);
    auto& env = bench.load(new ExpEnvelope());
    bench.setInput(0, envelopeImpulse(64));
    bench.runBlocks(1);
    bench.changeSettings(96000, 64);
    EXPECT_EQ(env.envelope().level(), 0);
    // The same 101 ms at 96 samples per millisecond; the constant is ln(100).
    EXPECT_NEAR(env.envelope().coefficient(), std::exp(-4.605170185988091 / (101 * 96.0)), 1e-15);
}

TEST(BasicExpEnvelopeModule, DecayInputMagnitudeAndBlockTiming)
{
    ModuleBench a(44100, 64), b(44100, 64);
    auto& plain = a.load(new ExpEnvelope());
    auto& basic = b.load(new BasicExpEnvelope());
    a.setParameter(0, 100);
    // The decay input counts by magnitude, so -100 gives the same samples as a parameter of 100.
    // The core clamps negative times to 0, so the sign has to go before the core sees it.
    b.setInputConstant(1, -100);
    a.setInput(0, envelopeImpulse(256));
    b.setInput(0, envelopeImpulse(256));
    a.runBlocks(4);
    b.runBlocks(4);
    EXPECT_EQ(a.output(0), b.output(0));
    EXPECT_EQ(plain.envelope().coefficient(), basic.envelope().coefficient());

    // A change in the middle of a block waits for the next block; step by
    // step it applies at once.
    std::vector<Sample> decay(128, 100);
    for (size_t i = 32; i < decay.size(); ++i)
        decay[i] = 0;
    ModuleBench blocks(44100, 64), steps(44100, 64);
    auto& inBlocks = blocks.load(new BasicExpEnvelope());
    auto& inSteps = steps.load(new BasicExpEnvelope());
    blocks.setInput(1, decay);
    steps.setInput(1, decay);
    blocks.runBlocks(1);
    // Thirty-three steps are the fewest that include index 32, where the decay drops to 0. The
    // block run took its decay from the start of the block and still has 100.
    steps.runSamples(33);
    EXPECT_NEAR(inBlocks.envelope().coefficient(), 0.9989666172012, 1e-12);
    EXPECT_NEAR(inSteps.envelope().coefficient(), 0.9008418, 1e-7);
    blocks.runBlocks(1);
    EXPECT_NEAR(inBlocks.envelope().coefficient(), 0.9008418, 1e-7);
}

TEST(BasicExpEnvelopeModule, SampleRateChangeContinuesTheDecay)
{
    ModuleBench bench(44100, 64);
    auto& env = bench.load(new BasicExpEnvelope());
    bench.setInput(0, envelopeImpulse(64));
    bench.setInputConstant(1, 100);
    bench.runBlocks(1);
    // Unlike the envelope with a decay parameter, this one keeps its level when the rate changes.
    const double level = env.envelope().level();
    bench.changeSettings(96000, 64);
    EXPECT_EQ(env.envelope().level(), level);
    // The decay time arrives on an input, so the test runs a block at the new rate before it looks
    // at the coefficient.
    bench.runBlocks(1);
    EXPECT_NEAR(env.envelope().coefficient(), std::exp(-4.605170185988091 / (101 * 96.0)), 1e-15);
}

TEST(AttackReleaseModule, LinearTriggerSequenceThroughTheModule)
{
    ModuleBench bench(44100, 64);
    bench.load(new NodletAR());
    bench.setInputConstant(0, 4);
    bench.setInputConstant(1, 4);
    bench.setInput(3, envelopeImpulse(9));
    bench.runBlocks(1);
    auto first9 = [&](size_t pin) {
        return std::vector<Sample>(bench.output(pin).begin(), bench.output(pin).begin() + 9);
    };
    // These levels are multiples of 1/4, which both widths of Sample hold exactly, so the
    // comparison needs no tolerance.
    EXPECT_EQ(first9(0), std::vector<Sample>({0, 0.5, 0.75, 1, 0.75, 0.5, 0.25, 0, 0}));
    EXPECT_EQ(first9(1), std::vector<Sample>({0, 1, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(first9(2), std::vector<Sample>({0, 0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(first9(3), std::vector<Sample>({0, 0, 0, 0, 0, 0, 0, 1, 0}));
}

TEST(AttackReleaseModule, ParameterChanges)
{
    ModuleBench bench(44100, 4);
    auto& ar = bench.load(new NodletAR());
    // Attack and release of 2 samples make a cycle of 4, one per block here.
    bench.setInputConstant(0, 2);
    bench.setInputConstant(1, 2);
    bench.setParameter(2, 1);
    bench.runBlocks(2);
    EXPECT_EQ(bench.output(0), std::vector<Sample>({0.5, 1, 0.5, 0, 0.5, 1, 0.5, 0}));
    // Changes reach the envelope at the next block or step.
    bench.setParameter(2, 0);
    bench.clearOutputs();
    bench.runBlocks(1);
    EXPECT_EQ(ar.envelope().state(), AttackReleaseEnvelope::Idle);
    EXPECT_EQ(bench.output(0), std::vector<Sample>(4, 0));

    // A new release curve restarts a running release at its start.
    bench.setInputConstant(0, 8);
    bench.setInputConstant(1, 100);
    // Inputs are indexed by the samples run so far, not from the last clearOutputs(), so the gate
    // vector has to reach 8 samples past the current position.
    bench.setInput(2, std::vector<Sample>(bench.position() + 8, 1));
    // Of these 16 samples 8 go to the attack and 8 to the release, which is long enough to be
    // still running.
    bench.runBlocks(4);
    ASSERT_EQ(ar.envelope().state(), AttackReleaseEnvelope::Release);
    bench.setParameter(1, 2);
    bench.runSamples(1);
    // One step after a restart from 1. Without the restart the ninth release step would give about
    // 0.91.
    EXPECT_EQ(ar.envelope().phase(), 1.0 - 1.0 / 100);
}

// Blocks run held gates and idle stretches as spans; they must give what
// single steps give, through gate changes inside a sustain, triggers while
// idle and held, an infinite gate, a NaN gate and cycle mode.
TEST(AttackReleaseModule, BlocksGiveTheStepsSamplesThroughHeldAndIdleStretches)
{
    constexpr size_t kLength = 1024;
    std::vector<Sample> gate(kLength, 0), trigger(kLength, 0), attack(kLength, 30), release(kLength, 90);
    for (size_t k = 50; k < 250; ++k)
        gate[k] = 0.8f;
    for (size_t k = 250; k < 330; ++k)
        gate[k] = 0.5f;
    gate[300] = static_cast<Sample>(std::numeric_limits<double>::infinity());
    gate[301] = static_cast<Sample>(std::numeric_limits<double>::quiet_NaN());
    for (size_t k = 600; k < 700; ++k)
        gate[k] = k % 64 == 10 ? Sample(0) : Sample(0.3f);
    // The triggers fall into a held gate (150 and 640) and into idle stretches (520 and 900). The
    // gate around 640 also drops out for a single sample at 650, inside a block.
    for (size_t k : {150u, 520u, 640u, 900u})
        trigger[k] = 1;
    // Times below one sample are placed on trigger samples, where a span worked out ahead would go
    // wrong if it trusted them.
    attack[640] = 0;
    release[520] = -5;
    const std::pair<int, int> curves[] = {{0, 0}, {1, 2}, {2, 1}, {1, 1}};
    for (const auto& [a, r] : curves)
        for (bool cycle : {false, true}) {
            SCOPED_TRACE(testing::Message() << a << " " << r << " cycle " << cycle);
            ModuleBench blocks(44100, 64), steps(44100, 64);
            for (ModuleBench* b : {&blocks, &steps}) {
                b->load(new NodletAR());
                b->setParameter(NodletAR::AttackCurve, a);
                b->setParameter(NodletAR::ReleaseCurve, r);
                b->setParameter(NodletAR::CycleMode, cycle);
                b->setInput(NodletAR::AttackTime, attack);
                b->setInput(NodletAR::ReleaseTime, release);
                b->setInput(NodletAR::GateIn, gate);
                b->setInput(NodletAR::Trigger, trigger);
            }
            ModuleBench::runBoth(blocks, steps, kLength / 64);
            ModuleBench::expectSameOutputs(blocks, steps);
            // Two silent modules would also agree, so this makes sure that there was something to
            // compare.
            EXPECT_GT(*std::max_element(blocks.output(0).begin(), blocks.output(0).end()), Sample(0.5));
        }
}

TEST(EnvelopeFollowerModule, CoefficientsAndStepResponse)
{
    ModuleBench bench(44100, 64);
    auto& follower = bench.load(new EnvelopeFollower());
    // The default corresponds to 500 ms: exp(-ln(100) / 22050). No millisecond is added here,
    // unlike in the decay envelopes.
    EXPECT_NEAR(follower.attackCoefficient(), 0.9997911705523, 1e-12);
    bench.setParameter(0, 10);
    bench.setParameter(1, 1);
    EXPECT_NEAR(follower.attackCoefficient(), 0.9896117714846, 1e-12);
    EXPECT_NEAR(follower.releaseCoefficient(), 0.900841792501, 1e-11);
    // A negative input shows that the follower works on the magnitude.
    bench.setInputConstant(0, -1);
    bench.runBlocks(8);
    const double tolerance = sizeof(Sample) == 8 ? 1e-12 : 1e-6;
    // After n + 1 samples the step response is 1 - c^(n + 1). With 10 ms, or 441 samples, it
    // reaches 0.99 at index 440 and is still below it at 439.
    EXPECT_NEAR(bench.output(0)[440], 0.99, tolerance);
    EXPECT_LT(bench.output(0)[439], 0.99);
    EXPECT_EQ(bench.output(1)[1], 1);
}

TEST(EnvelopeFollowerModule, SilenceFlushesToZeroAndStopRestarts)
{
    ModuleBench bench(44100, 64);
    auto& follower = bench.load(new EnvelopeFollower());
    bench.setParameter(1, 1);
    bench.setInput(0, std::vector<Sample>(64, 0.5));
    bench.runBlocks(40);
    // A plain decay would not get here: 2496 silent samples at 44.1 per factor of 100 leave
    // something near 1e-113, which a double still holds. The follower has to set tiny values to
    // zero itself.
    EXPECT_EQ(follower.envelope(), 0.0);
    EXPECT_EQ(bench.output(1).back(), 0);

    bench.setInputConstant(0, 0.5);
    bench.runBlocks(1);
    EXPECT_GT(follower.envelope(), 0.0);
    follower.stop();
    EXPECT_EQ(follower.envelope(), 0.0);
}

TEST(SmootherModule, StepResponseAndStop)
{
    ModuleBench bench(44100, 64);
    auto& smoother = bench.load(new Smoother());
    EXPECT_NEAR(smoother.coefficient(), 0.9896117714846, 1e-12);
    bench.setInputConstant(0, 1);
    bench.runBlocks(8);
    const double tolerance = sizeof(Sample) == 8 ? 1e-12 : 1e-6;
    EXPECT_NEAR(bench.output(0)[440], 0.99, tolerance);
    smoother.stop();
    EXPECT_EQ(smoother.state(), 0.0);
    bench.clearOutputs();
    bench.runBlocks(1);
    // The first sample after a stop starts from 0 again, so it is 1 - c, about 0.0104.
    EXPECT_NEAR(bench.output(0)[0], 1 - 0.9896117714846, 1e-6);
}

TEST(BasicSmootherModule, TimeInSamplesAtAnyRate)
{
    for (int rate : {44100, 96000}) {
        ModuleBench bench(rate, 64);
        auto& smoother = bench.load(new BasicSmoother());
        bench.setInputConstant(0, 1);
        bench.setInputConstant(1, 100);
        bench.runBlocks(2);
        EXPECT_NEAR(smoother.coefficient(), 0.954992586021, 1e-11);
        // The time is given in samples, so the rate does not matter. 1 - c^100 is 0.99 at index
        // 99; the 1e-6 keeps rounding from moving the result to 100, and index 98 is still well
        // below.
        EXPECT_EQ(firstAtLeast(bench.output(0), 0.99 - 1e-6), 99) << rate;
    }
    struct Case {
        Sample time;
        double coefficient;
    };
    // One sample gives exp(-ln(100)) = 0.01. Zero and negative times switch the smoothing off, and
    // the output equals the input from the first sample.
    const Case cases[] = {{1, 0.01}, {0, 0}, {-50, 0}};
    for (const auto& c : cases) {
        ModuleBench bench(44100, 64);
        auto& smoother = bench.load(new BasicSmoother());
        bench.setInputConstant(0, 0.75);
        bench.setInputConstant(1, c.time);
        bench.runBlocks(1);
        EXPECT_NEAR(smoother.coefficient(), c.coefficient, 1e-15) << c.time;
        if (c.coefficient == 0) {
            EXPECT_EQ(bench.output(0)[0], Sample(0.75)) << c.time;
        }
    }
}

TEST(BasicSmootherModule, StateSurvivesStopAndFlushesInSilence)
{
    ModuleBench bench(44100, 64);
    auto& smoother = bench.load(new BasicSmoother());
    bench.setInput(0, std::vector<Sample>(64, 1));
    bench.setInputConstant(1, 10);
    bench.runBlocks(1);
    const double state = smoother.state();
    // Here stop() leaves the state alone, unlike in the smoother with a time parameter.
    smoother.stop();
    EXPECT_EQ(smoother.state(), state);
    bench.runBlocks(8);
    // 512 silent samples at 10 per factor of 100 would leave about 1e-102, so an exact zero shows
    // that small values are flushed.
    EXPECT_EQ(smoother.state(), 0.0);
}

} // namespace
} // namespace tarvik::test
