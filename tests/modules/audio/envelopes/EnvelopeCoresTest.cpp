/*
 * Checks the crossfade gains and the decay and attack-release envelopes directly, with no module
 * or bench around them. The envelopes keep their state between calls and move on by one sample per
 * step(), so the tests feed short sequences and compare the outputs with values worked out by
 * hand. runAR() builds such a sequence from a gate vector and a list of trigger positions and
 * continues from whatever state its envelope is in. The block form run() has to give the same
 * samples as those single steps.
 */
#include "modules/audio/envelopes/AttackReleaseEnvelope.h"
#include "modules/audio/crossfade/CrossfadeCurves.h"
#include "modules/audio/envelopes/DecayEnvelope.h"
#include "modules/audio/common/ModuleMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tarvik {
namespace {

TEST(CrossfadeCurves, GainsAtTheEndsAndTheMiddle)
{
    const double h = std::sqrt(0.5);
    struct Case {
        int type;
        double v, a, b;
    };
    // At v = 0 the first gain is 1 and at v = 1 the second. Outside that range type 1 carries its
    // straight line on, to 1.5 and -0.5 at v = -0.5, while type 4 takes the root of 1 - v and
    // holds the other gain at 0. Type 9 lies past the nine named types and gives two zero gains.
    const Case cases[] = {
        {0, 0.5, h, h}, {1, 0.5, 0.5, 0.5}, {4, 0.5, h, h}, {6, 0.5, h, h},
        {8, 0.5, 0.5, h}, {2, 0.5, h, 0.5}, {0, 1.0, 0.0, 1.0}, {4, 1.0, 0.0, 1.0},
        {1, -0.5, 1.5, -0.5}, {4, -0.5, std::sqrt(1.5), 0.0}, {9, 0.5, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        double a, b;
        CrossfadeCurves::gains(c.type, c.v, a, b);
        EXPECT_NEAR(a, c.a, 1e-15) << c.type << " at " << c.v;
        EXPECT_NEAR(b, c.b, 1e-15) << c.type << " at " << c.v;
    }
    for (int type = 0; type < CrossfadeCurves::kTypeCount; ++type) {
        double a, b;
        CrossfadeCurves::gains(type, 0.0, a, b);
        EXPECT_EQ(a, 1.0) << type;
        EXPECT_EQ(b, 0.0) << type;
        CrossfadeCurves::gains(type, 1.0, a, b);
        EXPECT_EQ(b, 1.0) << type;
        // The falling gain may miss zero by a rounding error: the cosine of pi / 2, for one, comes
        // out near 6e-17 in doubles.
        EXPECT_NEAR(a, 0.0, 1e-16) << type;
    }
    EXPECT_EQ(CrossfadeCurves::typeNames().size(), 9u);
    EXPECT_EQ(CrossfadeCurves::typeNames()[6], "Pow/Sin");
}

// Counts the samples with an open gate, the trigger sample included. The loop is bounded so that a
// gate that never closes ends in a wrong count and not in a hang.
int gateLength(double decayMs)
{
    DecayEnvelope env;
    env.setCoefficient(DecayEnvelope::coefficientFor(decayMs, 44.1));
    Sample level, gate;
    env.step(1, level, gate);
    int n = gate == 1 ? 1 : 0;
    for (int i = 0; i < 100000; ++i) {
        env.step(0, level, gate);
        if (gate != 1)
            break;
        ++n;
    }
    return n;
}

TEST(DecayEnvelope, CoefficientsAndGateLengths)
{
    // The second argument is samples per millisecond. The level falls to 1/100 in decay + 1 ms, so
    // 100 ms gives exp(-ln(100) / (101 * 44.1)). The added millisecond keeps a decay of 0 from
    // dividing by zero, and negative times count as 0.
    EXPECT_NEAR(DecayEnvelope::coefficientFor(100, 44.1), 0.9989666172012, 1e-12);
    EXPECT_NEAR(DecayEnvelope::coefficientFor(0, 44.1), 0.9008418, 1e-7);
    EXPECT_EQ(DecayEnvelope::coefficientFor(-20, 44.1), DecayEnvelope::coefficientFor(0, 44.1));
    // The gate stays open for about twice the time to 1/100, until the level nears 0.0001: 2 *
    // 4454.1 gives 8908 samples, and 2 * 44.1 gives 88.
    EXPECT_EQ(gateLength(100), 8908);
    EXPECT_EQ(gateLength(0), 88);
}

TEST(DecayEnvelope, TriggersAndRetriggers)
{
    DecayEnvelope env;
    const double c = DecayEnvelope::coefficientFor(100, 44.1);
    env.setCoefficient(c);
    std::vector<Sample> trigger(30, 0), level(30), gate(30);
    // Values other than zero trigger, whatever their sign or size, and each restarts the level at
    // 1. NaN does not: sample 20 simply continues the decay begun at 10 and holds c to the tenth
    // power.
    trigger[0] = -1;
    trigger[10] = 0.25;
    trigger[20] = std::numeric_limits<Sample>::quiet_NaN();
    env.process(trigger.data(), level.data(), gate.data(), 30);
    EXPECT_EQ(level[0], 1);
    EXPECT_NEAR(level[1], c, 1e-7);
    EXPECT_NEAR(level[2], c * c, 1e-7);
    EXPECT_EQ(level[10], 1);
    EXPECT_NEAR(level[20], std::pow(c, 10), 1e-6);
    EXPECT_EQ(gate[29], 1);
}

// One entry per step for each of the four outputs, kept as double, which holds a Sample of either
// width exactly.
struct ARRun {
    std::vector<double> level, active, eoa, eor;
};

// Times are in samples. The gate reads 0 past the end of its vector, so a short vector also
// describes its falling edge; triggers lists the sample indices at which the trigger input is 1.
ARRun runAR(AttackReleaseEnvelope& env, int samples, double ta, double tr, const std::vector<double>& gate,
            const std::vector<int>& triggers)
{
    ARRun r;
    for (int i = 0; i < samples; ++i) {
        const double g = i < static_cast<int>(gate.size()) ? gate[i] : 0.0;
        const bool t = std::find(triggers.begin(), triggers.end(), i) != triggers.end();
        const auto o = env.step(static_cast<Sample>(ta), static_cast<Sample>(tr), static_cast<Sample>(g),
                                t ? Sample(1) : Sample(0));
        r.level.push_back(o.level);
        r.active.push_back(o.active);
        r.eoa.push_back(o.endOfAttack);
        r.eor.push_back(o.endOfRelease);
    }
    return r;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want)
{
    // A length mismatch must leave this helper before the loop indexes both vectors.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << "sample " << i;
}

TEST(AttackReleaseEnvelope, LinearTriggerSequenceAndPulses)
{
    AttackReleaseEnvelope env;
    const auto r = runAR(env, 9, 4, 4, {}, {0});
    // The trigger sample itself still outputs 0; sample 1 is already at 2/4 and sample 3 at the
    // peak. The end-of-attack pulse comes on the first release sample, 4, and the end-of-release
    // pulse on the sample that reaches 0, where active drops as well.
    expectNear(r.level, {0, 0.5, 0.75, 1, 0.75, 0.5, 0.25, 0, 0});
    expectNear(r.eoa, {0, 0, 0, 0, 1, 0, 0, 0, 0});
    expectNear(r.eor, {0, 0, 0, 0, 0, 0, 0, 1, 0});
    expectNear(r.active, {0, 1, 1, 1, 1, 1, 1, 0, 0});
}

TEST(AttackReleaseEnvelope, LinearGateSustainsAtItsLevel)
{
    AttackReleaseEnvelope env;
    const auto r = runAR(env, 13, 4, 4, std::vector<double>(8, 0.8), {});
    // A gate, unlike a trigger, raises the level on its first sample. The attack is scaled by the
    // gate value, 0.8 * 1/4 = 0.2 per sample, and the level then holds at 0.8 until the gate falls
    // at sample 8.
    expectNear(r.level, {0.2, 0.4, 0.6, 0.8, 0.8, 0.8, 0.8, 0.8, 0.6, 0.4, 0.2, 0, 0});
    expectNear(r.eoa, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    expectNear(r.eor, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
}

TEST(AttackReleaseEnvelope, CycleModeRepeats)
{
    AttackReleaseEnvelope env;
    env.setCycleMode(true);
    const auto r = runAR(env, 12, 2, 2, {}, {});
    expectNear(r.level, {0.5, 1, 0.5, 0, 0.5, 1, 0.5, 0, 0.5, 1, 0.5, 0});
    expectNear(r.eoa, {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0});
    expectNear(r.eor, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1});
    // Leaving cycle mode stops the envelope at once, without waiting for a step.
    env.setCycleMode(false);
    EXPECT_EQ(env.state(), AttackReleaseEnvelope::Idle);
    EXPECT_EQ(runAR(env, 3, 2, 2, {}, {}).level, std::vector<double>(3, 0.0));
}

TEST(AttackReleaseEnvelope, OnlyExactlyOneTriggersAndShortTimesCountAsOne)
{
    for (double value : {0.999, 2.0}) {
        AttackReleaseEnvelope env;
        auto o = env.step(4, 4, 0, static_cast<Sample>(value));
        // The trigger sample gives 0 in either case, so only the step after it tells whether an
        // attack began.
        o = env.step(4, 4, 0, 0);
        EXPECT_EQ(o.level, 0) << value;
    }
    // Zero, negative and NaN times act as one sample: the level is at 1 right after the trigger
    // and back at 0 one sample later.
    for (double t : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        AttackReleaseEnvelope env;
        const auto r = runAR(env, 4, t, t, {}, {0});
        expectNear(r.level, {0, 1, 0, 0});
    }
}

TEST(AttackReleaseEnvelope, GateDuringReleaseContinuesWithoutAJump)
{
    AttackReleaseEnvelope env;
    runAR(env, 6, 4, 4, {}, {0});  // attack to 1, release to 0.5 at sample 5
    ASSERT_NEAR(env.level(), 0.5, 1e-12);
    // The new attack starts from the level reached, 0.5, so the next sample is 0.75 and not 0.25.
    const auto r = runAR(env, 3, 4, 4, {1, 1, 1}, {});
    expectNear(r.level, {0.75, 1, 1});
}

TEST(AttackReleaseEnvelope, CurvesReachTheirEnds)
{
    using E = AttackReleaseEnvelope;
    for (int curve : {E::Linear, E::Logarithmic, E::Exponential}) {
        AttackReleaseEnvelope env;
        env.setAll(curve, curve, false);
        const auto r = runAR(env, 40, 10, 10, {}, {0});
        int eoa = -1, eor = -1;
        for (int i = 0; i < 40; ++i) {
            if (r.eoa[i] == 1)
                eoa = i;
            if (r.eor[i] == 1)
                eor = i;
        }
        // Sample k of the attack stands at (k + 1) / 10, so the peak is at 9 and the pulse at 10.
        // The linear release ends at 19; the range from 17 leaves room for curves that sink below
        // the threshold a little earlier.
        EXPECT_EQ(eoa, 10) << curve;
        EXPECT_NEAR(r.level[9], 1.0, 1e-9) << curve;
        EXPECT_LE(r.level[eor], E::kThreshold) << curve;
        EXPECT_GE(eor, 17) << curve;
        EXPECT_LE(eor, 19) << curve;
    }
}

// The block form picks its curve pair once: each pair's attack must be the
// attack of its attack curve and its release the release of its release
// curve, sample for sample as the single steps give them; a curve outside
// the three plays linear.
TEST(AttackReleaseEnvelope, BlocksRunEachCurvePairAsItsSteps)
{
    using E = AttackReleaseEnvelope;
    constexpr uint32_t n = 48;
    const std::vector<Sample> ta(n, 10), tr(n, 12), gate(n, 0);
    std::vector<Sample> trigger(n, 0);
    trigger[0] = 1;
    const auto block = [&](int attack, int release) {
        E env;
        env.setAll(attack, release, false);
        std::vector<Sample> level(n), active(n), eoa(n), eor(n);
        env.run(ta.data(), tr.data(), gate.data(), trigger.data(), level.data(), active.data(), eoa.data(),
                eor.data(), n);
        return std::vector<std::vector<Sample>>{level, active, eoa, eor};
    };
    const int curves[] = {E::Linear, E::Logarithmic, E::Exponential};
    for (int a : curves)
        for (int r : curves) {
            SCOPED_TRACE(testing::Message() << "attack " << a << " release " << r);
            const auto got = block(a, r);
            E stepped;
            stepped.setAll(a, r, false);
            const ARRun want = runAR(stepped, n, 10, 12, {}, {0});
            EXPECT_EQ(got[0], std::vector<Sample>(want.level.begin(), want.level.end()));
            EXPECT_EQ(got[2], std::vector<Sample>(want.eoa.begin(), want.eoa.end()));
            EXPECT_EQ(got[3], std::vector<Sample>(want.eor.begin(), want.eor.end()));
            const auto attackOf = block(a, a)[0];
            const auto releaseOf = block(r, r)[0];
            // The end-of-attack pulse marks the first release sample. It depends on the attack
            // time and not on the curve, so this one index splits the mixed run and both
            // same-curve runs alike.
            const auto end = static_cast<size_t>(std::find(got[2].begin(), got[2].end(), Sample(1)) - got[2].begin());
            ASSERT_LT(end, n);
            EXPECT_TRUE(std::equal(got[0].begin(), got[0].begin() + end, attackOf.begin()));
            // The release starts from the same level whatever the attack was.
            const auto releaseEnd =
                static_cast<size_t>(std::find(releaseOf.begin() + long(end), releaseOf.end(), Sample(0)) -
                                    releaseOf.begin());
            EXPECT_TRUE(std::equal(got[0].begin() + long(end), got[0].begin() + long(releaseEnd),
                                   releaseOf.begin() + long(end)));
        }
    // Curve numbers outside the three must not select a missing pair.
    EXPECT_EQ(block(7, -3), block(E::Linear, E::Linear));
}

TEST(AttackReleaseEnvelope, InfiniteGateDoesNotLatch)
{
    AttackReleaseEnvelope env;
    const double inf = std::numeric_limits<double>::infinity();
    // An infinite gate taken as the level would stay infinite through any release, so the envelope
    // must not store it; after the gate ends it has to come back to 0.
    const auto r = runAR(env, 10, 4, 4, {inf, inf, inf, inf}, {});
    for (double v : r.level)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(r.level.back(), 0.0);
}

} // namespace
} // namespace tarvik
