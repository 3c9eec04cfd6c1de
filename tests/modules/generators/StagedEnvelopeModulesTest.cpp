#include "support/ModuleBench.h"

#include "modules/generators/StagedEnvelopes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tarvik::test {
namespace stagedenvelopetest {

// At 64 kHz every stage below is a whole number of samples and every step a
// power of two, so the expected values are exact.
constexpr int32_t kRate64k = 64000;

std::vector<Sample> gateFor(size_t n, size_t open, size_t from = 0, Sample level = 1)
{
    std::vector<Sample> g(n, 0);
    for (size_t i = from; i < from + open && i < n; ++i)
        g[i] = level;
    return g;
}

// The envelope of attack a, hold h, decay d samples, sustain s and release
// r samples for a gate open for the first `open` samples, as the stage
// formulas give it.
std::vector<double> stagesExpected(size_t n, int a, int h, int d, double s, int r, size_t open)
{
    std::vector<double> y(n, 0.0);
    size_t k = 0;
    for (; k < static_cast<size_t>(a); ++k)
        y[k] = double(k + 1) / a;
    for (int j = 0; j < h; ++j, ++k)
        y[k] = 1.0;
    for (int j = 1; j <= d; ++j, ++k)
        y[k] = 1.0 - j * (1.0 - s) / d;
    for (; k < open; ++k)
        y[k] = s;
    for (int j = 1; j <= r; ++j, ++k)
        y[k] = s - j * s / r;
    return y;
}

struct EnvelopeKind {
    const char* name;
    std::function<Nodlet*()> make;
    bool hold;
    bool inputs;
};

const std::vector<EnvelopeKind>& kinds()
{
    static const std::vector<EnvelopeKind> all = {
        {"ADSR", [] { return new ADSREnvelope(); }, false, false},
        {"AHDSR", [] { return new AHDSREnvelope(); }, true, false},
        {"Basic ADSR", [] { return new BasicADSREnvelope(); }, false, true},
        {"Basic AHDSR", [] { return new BasicAHDSREnvelope(); }, true, true},
    };
    return all;
}

struct StageTimes {
    double attack, hold, decay, sustain, release;
};

// Sets the times by parameter or by input; gate and retrigger signals.
void setUp(ModuleBench& bench, const EnvelopeKind& kind, StageTimes t, std::vector<Sample> gate,
           std::vector<Sample> retrigger = {})
{
    const std::vector<double> values = kind.hold ? std::vector<double>{t.attack, t.hold, t.decay, t.sustain, t.release}
                                                 : std::vector<double>{t.attack, t.decay, t.sustain, t.release};
    for (size_t i = 0; i < values.size(); ++i) {
        if (kind.inputs)
            bench.setInputConstant(i, static_cast<Sample>(values[i]));
        else
            bench.setParameter(static_cast<int>(i), values[i]);
    }
    const size_t gatePin = kind.inputs ? values.size() : 0;
    bench.setInput(gatePin, std::move(gate));
    bench.setInput(gatePin + 1, std::move(retrigger));
}

int optionId(const EnvelopeKind& kind, int option)
{
    // Zero on Retrigger, Smooth Zero, from current value: after the times
    // on the parameter modules, the only parameters on the input ones.
    return kind.inputs ? option : (kind.hold ? 5 : 4) + option;
}

TEST(StagedEnvelopeModules, EverySampleFollowsTheStageFormulasOnBothPaths)
{
    for (const EnvelopeKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ModuleBench blocks(kRate64k, 64), steps(kRate64k, 64);
        for (ModuleBench* b : {&blocks, &steps}) {
            b->load(kind.make());
            setUp(*b, kind, {1, 1, 1, 50, 2}, gateFor(512, 300));
        }
        ModuleBench::runBoth(blocks, steps, 8);
        const auto want = stagesExpected(512, 64, kind.hold ? 64 : 0, 64, 0.5, 128, 300);
        for (ModuleBench* b : {&blocks, &steps}) {
            const auto& y = b->output(0);
            const auto& active = b->output(1);
            for (size_t k = 0; k < want.size(); ++k) {
                ASSERT_EQ(y[k], Sample(want[k])) << "sample " << k << (b == &steps ? " (steps)" : "");
                ASSERT_EQ(active[k], k < 300 + 128 ? 1 : 0) << "activity at " << k;
            }
        }
    }
}

TEST(StagedEnvelopeModules, OnlyAGateOfExactlyOneIsOpen)
{
    const EnvelopeKind& adsr = kinds()[0];
    {
        ModuleBench bench(kRate64k, 64);
        bench.load(adsr.make());
        setUp(bench, adsr, {1, 0, 1, 50, 2}, gateFor(64, 64, 0, Sample(0.5)));
        bench.runBlocks(1);
        for (Sample v : bench.output(0))
            ASSERT_EQ(v, 0);
    }
    // 1.0 then 0.999 from sample 10: the release begins at 10. A retrigger
    // with the gate opening from Idle is an ordinary attack.
    ModuleBench bench(kRate64k, 64);
    bench.load(adsr.make());
    std::vector<Sample> gate(64, Sample(0.999));
    for (size_t k = 0; k < 10; ++k)
        gate[k] = 1;
    setUp(bench, adsr, {1, 0, 1, 50, 2}, gate, gateFor(64, 1));
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[0], Sample(1.0 / 64));
    EXPECT_EQ(bench.output(0)[9], Sample(10.0 / 64));
    EXPECT_EQ(bench.output(0)[10], Sample(10.0 / 64 - 1.0 / 256));
}

struct ReleaseCase {
    const char* what;
    double sustain;
    bool fromCurrent;
    int releaseSamples;  // samples with activity 1 from the gate closing on
    // The input envelopes take the step from the current value only for
    // the rest of the block (or the one step), so their length differs.
    bool parameterModulesOnly;
};

// A gate closed at 0.3 in the attack (attack of 10 samples at 44.1 kHz).
TEST(StagedEnvelopeModules, ReleaseFromTheAttackTakesTheComputedLength)
{
    const std::vector<ReleaseCase> cases = {
        {"sustain 75 %: steps of 0.75 / 441", 75, false, 177, false},
        {"from current value: steps of 0.3 / 441", 75, true, 442, true},
        // A sustain of 0 has no release step of its own: the release runs
        // from where it starts, instead of hanging at 0.3.
        {"sustain 0", 0, false, 442, false},
        {"sustain 0 from current value", 0, true, 442, false},
    };
    for (const EnvelopeKind& kind : kinds()) {
        for (const ReleaseCase& c : cases) {
            if (c.parameterModulesOnly && kind.inputs)
                continue;
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            ModuleBench blocks(44100, 64), steps(44100, 64);
            for (ModuleBench* b : {&blocks, &steps}) {
                b->load(kind.make());
                setUp(*b, kind, {0.2268, 1, 5, c.sustain, 10}, gateFor(1024, 3));
                b->setParameter(optionId(kind, 2), c.fromCurrent ? 1 : 0);
            }
            ModuleBench::runBoth(blocks, steps, 16);
            for (ModuleBench* b : {&blocks, &steps}) {
                const auto& y = b->output(0);
                const auto& active = b->output(1);
                EXPECT_NEAR(y[2], 0.3, 1e-6);
                int released = 0;
                for (size_t k = 3; k < y.size() && active[k] == 1; ++k)
                    ++released;
                EXPECT_EQ(released, c.releaseSamples) << (b == &steps ? "steps" : "blocks");
                EXPECT_EQ(y[2 + c.releaseSamples], 0);
                EXPECT_EQ(active.back(), 0);
            }
        }
    }
}

TEST(StagedEnvelopeModules, RetriggerJumpsOrFadesToZero)
{
    for (const EnvelopeKind& kind : {kinds()[0], kinds()[3]}) {
        SCOPED_TRACE(kind.name);
        // Attack of 480 samples at 48 kHz: 0.8 after sample 383; a retrigger
        // at 384 with both options fades within 6 ms, activity 0, the last
        // sample 0; then the attack starts from 0. The gate closing during
        // the fade waits for its end, then releases from 0 at once.
        ModuleBench bench(48000, 64);
        bench.load(kind.make());
        setUp(bench, kind, {10, 1, 5, 75, 10}, gateFor(1024, 600), gateFor(1024, 1, 384));
        bench.setParameter(optionId(kind, 0), 1);
        bench.setParameter(optionId(kind, 1), 1);
        bench.runBlocks(16);
        const auto& y = bench.output(0);
        const auto& active = bench.output(1);
        EXPECT_NEAR(y[383], 0.8, 1e-6);  // float outputs in Nodlet32
        size_t fade = 0;
        while (active[384 + fade] == 0)
            ++fade;
        EXPECT_GT(fade, 1u);
        EXPECT_LE(fade, 288u);
        EXPECT_EQ(y[384 + fade - 1], 0);
        EXPECT_EQ(y[384], y[383]);  // the fade table starts at 0
        EXPECT_NEAR(y[384 + fade], 1.0 / 480, 1e-9);

        ModuleBench closing(48000, 64);
        closing.load(kind.make());
        setUp(closing, kind, {10, 1, 5, 75, 10}, gateFor(1024, 390), gateFor(1024, 1, 384));
        closing.setParameter(optionId(kind, 0), 1);
        closing.setParameter(optionId(kind, 1), 1);
        closing.runBlocks(16);
        const auto& a2 = closing.output(1);
        size_t fade2 = 0;
        while (a2[384 + fade2] == 0)
            ++fade2;
        EXPECT_EQ(fade2, fade);
        EXPECT_EQ(closing.output(0)[384 + fade], 0);  // released from 0 at once
        EXPECT_EQ(a2[384 + fade], 1);
        EXPECT_EQ(a2[384 + fade + 1], 0);
    }
}

TEST(StagedEnvelopeModules, HeldRetriggerRestartsEverySample)
{
    const EnvelopeKind& adsr = kinds()[0];
    for (bool zero : {false, true}) {
        ModuleBench bench(kRate64k, 64);
        bench.load(adsr.make());
        setUp(bench, adsr, {1, 0, 1, 50, 2}, gateFor(256, 256), std::vector<Sample>(256, 1));
        bench.setParameter(optionId(adsr, 0), zero ? 1 : 0);
        bench.runBlocks(4);
        // Without zeroing it climbs to 1 and stays; with it, one step.
        EXPECT_EQ(bench.output(0)[255], zero ? Sample(1.0 / 64) : Sample(1));
        EXPECT_EQ(bench.output(0)[100], zero ? Sample(1.0 / 64) : Sample(1));
    }
}

TEST(StagedEnvelopeModules, SampleRateChangeLeavesItIdleAtZero)
{
    for (const EnvelopeKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ModuleBench bench(kRate64k, 64);
        auto& module = bench.load(kind.make());
        setUp(bench, kind, {1, 1, 1, 50, 2}, gateFor(512, 512));
        bench.runBlocks(1);
        bench.changeSettings(48000, 64);
        const EnvelopeMachine& m = kind.inputs ? dynamic_cast<InputEnvelope&>(module).machine()
                                               : dynamic_cast<ParameterEnvelope&>(module).machine();
        EXPECT_EQ(m.stage(), EnvelopeMachine::Idle);
        EXPECT_EQ(m.value(), 0.0);
        if (!kind.inputs) {
            EXPECT_EQ(m.stages.attackLength, 48);
        }
    }
}

struct BasicInputCase {
    const char* what;
    StageTimes times;
    std::vector<double> firstValues;  // the first samples of the output
};

TEST(BasicEnvelopeModules, StageInputsShorterThanASampleOrOddActSafely)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Gate open for 4 samples at 64 kHz.
    const std::vector<BasicInputCase> cases = {
        {"attack 0: at 1 on the first gate sample", {0, 0, 1, 50, 2}, {1, 1 - 1.0 / 128, 1 - 2.0 / 128}},
        {"negative times count by magnitude", {-1, 0, -1, -50, -2}, {1.0 / 64, 2.0 / 64, 3.0 / 64}},
        {"a NaN attack passes in one step", {nan, 0, 1, 50, 2}, {1, 1 - 1.0 / 128, 1 - 2.0 / 128}},
        {"a NaN sustain counts as 0", {0, 0, 0, nan, 2}, {1, 0, 0, 0}},
        {"an infinite attack saturates", {INFINITY, 0, 1, 50, 2}, {1 / 2147483647.0, 2 / 2147483647.0}},
    };
    for (const BasicInputCase& c : cases) {
        SCOPED_TRACE(c.what);
        const EnvelopeKind& basic = kinds()[2];
        ModuleBench blocks(kRate64k, 64), steps(kRate64k, 64);
        for (ModuleBench* b : {&blocks, &steps}) {
            b->load(basic.make());
            setUp(*b, basic, c.times, gateFor(128, 4));
        }
        ModuleBench::runBoth(blocks, steps, 2);
        for (size_t k = 0; k < c.firstValues.size(); ++k)
            EXPECT_NEAR(blocks.output(0)[k], c.firstValues[k], 1e-12) << "sample " << k;
        ModuleBench::expectSameOutputs(blocks, steps);
        for (Sample v : blocks.output(0))
            ASSERT_TRUE(std::isfinite(v));
    }
    // Release input 0 with a sustain above 0: Idle on the first release sample.
    const EnvelopeKind& basic = kinds()[2];
    ModuleBench bench(kRate64k, 64);
    bench.load(basic.make());
    setUp(bench, basic, {0, 0, 0, 50, 0}, gateFor(64, 4));
    bench.runBlocks(1);
    EXPECT_EQ(bench.output(0)[3], Sample(0.5));
    EXPECT_EQ(bench.output(0)[4], 0);
    EXPECT_EQ(bench.output(1)[4], 1);
    EXPECT_EQ(bench.output(1)[5], 0);
}

TEST(BasicEnvelopeModules, AStageInputChangeCountsFromTheNextBlockOrStep)
{
    const EnvelopeKind& basic = kinds()[2];
    // Attack 1 ms until sample 10, then 0.5 ms (32 samples).
    std::vector<Sample> attack(128, 1);
    for (size_t k = 10; k < attack.size(); ++k)
        attack[k] = 0.5;
    ModuleBench blocks(kRate64k, 64), steps(kRate64k, 64);
    for (ModuleBench* b : {&blocks, &steps}) {
        b->load(basic.make());
        setUp(*b, basic, {1, 0, 1, 50, 2}, gateFor(128, 128));
        b->setInput(0, attack);
    }
    ModuleBench::runBoth(blocks, steps, 2);
    EXPECT_EQ(blocks.output(0)[20], Sample(21.0 / 64));                   // the block kept 1 ms
    EXPECT_EQ(steps.output(0)[20], Sample(10.0 / 64 + 11.0 / 32));       // the steps took 0.5 ms at 10
}

} // namespace stagedenvelopetest
} // namespace tarvik::test
