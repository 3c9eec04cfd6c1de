/*
 * Steps an envelope one sample at a time from signal-rate times, gate and trigger, through Idle,
 * Attack, Sustain and Release. In each step transition picks the next state from the level of the
 * sample before, then advance moves the phase and turns it into a level. Block processing gives
 * the same samples but first tries to cover whole stretches in one state with the span loops, and
 * falls back to the full step wherever a state may change. Both paths share the same members, so
 * step and run can be mixed between blocks. The curve pair is resolved once per call into a
 * template instance, which keeps curve tests out of the inner loops.
 */
#include "modules/audio/envelopes/AttackReleaseEnvelope.h"

#include "model/dsp/WideLoops.h"

#include <cmath>
#include <limits>

namespace tarvik {

namespace {
// The logarithmic curve runs its phase from 1 to e, because ln(1) = 0 and ln(e) = 1, so its phase
// range is e - 1 wide. The inverse of e - 1 scales the exponential curve back to an end value of
// 1.
constexpr double kE = 2.718281828459045;
constexpr double kEMinus1 = 1.718281828459045;
constexpr double kInvEMinus1 = 0.5819767068693265;
} // namespace

namespace ar_envelope {

// Phase at which a segment begins. An attack climbs from here to the curve's end, and a release
// begins at that end and counts down: 1 to e and back for logarithmic, 0 to 1 and back for the
// other curves.
constexpr double startOf(int32_t curve, bool attack)
{
    if (attack)
        return curve == AttackReleaseEnvelope::Logarithmic ? 1.0 : 0.0;
    return curve == AttackReleaseEnvelope::Logarithmic ? kE : 1.0;
}

// Maps a phase to a level between 0 and r within the curve's phase range. With r = 1, the
// exponential curve at p = 0.5 gives (1.6487 - 1) * 0.58198, about 0.378, where linear gives 0.5.
template <int32_t Curve>
inline double curveValue(double p, double r)
{
    if constexpr (Curve == AttackReleaseEnvelope::Logarithmic)
        return r * std::log(p);
    else if constexpr (Curve == AttackReleaseEnvelope::Exponential)
        return r * (std::exp(p) - 1.0) * kInvEMinus1;
    else
        return r * p;
}

} // namespace ar_envelope

// The phase ranges of the curves differ, so a phase from the old curve cannot be carried over: a
// linear phase of 0.5 would give ln(0.5), a negative level, on the logarithmic curve.
void AttackReleaseEnvelope::setAttackCurve(int32_t curve)
{
    attackCurve_ = curve;
    if (state_ == Attack)
        phase_ = ar_envelope::startOf(curve, true);
}

void AttackReleaseEnvelope::setReleaseCurve(int32_t curve)
{
    releaseCurve_ = curve;
    if (state_ == Release)
        phase_ = ar_envelope::startOf(curve, false);
}

// Raising cycleRestart_ opens the internal gate, so the next step leaves Idle for Attack. level_
// is not touched here; the next step either zeroes it in Idle or overwrites it from the start of
// an attack. A call with an unchanged value also cuts off a running segment.
void AttackReleaseEnvelope::setCycleMode(bool on)
{
    cycle_ = on;
    cycleRestart_ = on;
    state_ = Idle;
    phase_ = 0.0;
}

// The phase stays where it is, unlike in the single-curve setters. That does not matter in Idle,
// since leaving Idle sets the phase for the attack curve.
void AttackReleaseEnvelope::setAll(int32_t attackCurve, int32_t releaseCurve, bool cycle)
{
    attackCurve_ = attackCurve;
    releaseCurve_ = releaseCurve;
    cycle_ = cycle;
    cycleRestart_ = cycle;
}

// Decides the state for this sample and tells advance which curve to step, if any. It compares
// against level_ as the previous sample left it. g is both input and output: a trigger during
// Release raises it to 1 for advance. Triggers are looked at in Idle and Release, so one that
// arrives during Attack or Sustain has no effect.
template <int32_t AttackCurve, int32_t ReleaseCurve>
NODLET_FORM_BODY AttackReleaseEnvelope::Next AttackReleaseEnvelope::transition(bool gateOn, bool t, double& g,
                                                                               double& endOfAttack)
{
    using namespace ar_envelope;
    constexpr double kAttackStart = startOf(AttackCurve, true);
    constexpr double kReleaseStart = startOf(ReleaseCurve, false);
    Next next = Next::None;
    switch (state_) {
    case Idle:
        if (t || gateOn) {
            state_ = Attack;
            // g was worked out before the latch was set, so this sample still uses the incoming
            // gate as its target, often 0. From the next sample on, the latch makes the target 1.
            if (t)
                triggerLatch_ = true;
            phase_ = kAttackStart;
            next = Next::Attack;
        } else {
            phase_ = 0.0;
            level_ = 0.0;
        }
        break;
    case Attack:
        // While a trigger is latched, or a cycle's attack is running, gateOn stays true, so this
        // branch is for a plain gate that closes early. The end-of-attack pulse is sent for such a
        // shortened attack too.
        if (!gateOn) {
            state_ = Release;
            phase_ = kReleaseStart;
            endOfAttack = 1.0;
            next = Next::Release;
        } else if (g - level_ > kThreshold) {
            next = Next::Attack;
        } else {
            endOfAttack = 1.0;
            if (cycle_) {
                // Closes the internal gate for the release; advance opens it again when that
                // release ends.
                cycleRestart_ = false;
                state_ = Release;
                phase_ = kReleaseStart;
                next = Next::Release;
            } else if (triggerLatch_) {
                // The latch has done its work once the attack is complete. Dropping it hands
                // control back to the gate input, which the release now heeds.
                triggerLatch_ = false;
                state_ = Release;
                phase_ = kReleaseStart;
                next = Next::Release;
            } else {
                state_ = Sustain;
                // The last open gate level is kept as the reference, so that a later release falls
                // from it and not from the closed gate's value.
                reference_ = g;
                level_ = g;
            }
        }
        break;
    case Sustain:
        if (gateOn) {
            reference_ = g;
            level_ = g;
        } else {
            state_ = Release;
            phase_ = kReleaseStart;
            next = Next::Release;
        }
        break;
    case Release:
        if (gateOn || t) {
            state_ = Attack;
            // Re-enters the attack at the phase where its curve has the level the release had
            // reached, so with an unchanged target the level continues without a jump. Each branch
            // inverts curveValue: for a ratio of 0.5 the phase is about 1.649 logarithmic, 0.620
            // exponential and 0.5 linear. A reference of 0 has no ratio, so the attack then begins
            // at its start.
            if (reference_ > 0.0) {
                const double ratio = level_ / reference_;
                if constexpr (AttackCurve == Logarithmic)
                    phase_ = std::exp(ratio);
                else if constexpr (AttackCurve == Exponential)
                    phase_ = std::log(ratio * kEMinus1 + 1.0);
                else
                    phase_ = ratio;
            } else {
                phase_ = kAttackStart;
            }
            if (t) {
                triggerLatch_ = true;
                // Without this the sample would aim at the incoming gate, which may be closed, and
                // the level would drop for one sample before the latch takes over.
                g = 1.0;
            }
            next = Next::Attack;
        } else {
            next = Next::Release;
        }
        break;
    default:
        state_ = Idle;
        break;
    }
    return next;
}

// Moves the phase by one sample's share of its range and derives the level from it. The times are
// read at each sample, so a change in mid-segment alters the speed of what remains and not the
// phase already covered. For Next::None it does nothing, and the level set by transition stands.
template <int32_t AttackCurve, int32_t ReleaseCurve>
NODLET_FORM_BODY void AttackReleaseEnvelope::advance(Next next, double g, double ta, double tr, double& endOfRelease)
{
    using namespace ar_envelope;
    if (next == Next::Attack) {
        // The target follows the gate during the attack, so a moving gate rescales the curve at
        // each sample.
        reference_ = g;
        // The trigger sample advances the phase at a level of 0, so short
        // attacks would run past the curve's end and overshoot the target.
        const double end = AttackCurve == Logarithmic ? kE : 1.0;
        // A logarithmic attack of 4 samples adds about 0.4296 each time: phases 1.430, 1.859,
        // 2.289 and 2.718 give levels of about 0.357, 0.620, 0.828 and 1.
        phase_ += (AttackCurve == Logarithmic ? kEMinus1 : 1.0) / ta;
        if (phase_ > end)
            phase_ = end;
        level_ = curveValue<AttackCurve>(phase_, reference_);
    } else if (next == Next::Release) {
        phase_ -= (ReleaseCurve == Logarithmic ? kEMinus1 : 1.0) / tr;
        level_ = curveValue<ReleaseCurve>(phase_, reference_);
        // The release's pulse falls on the very sample that reaches the threshold, unlike the
        // attack's. In cycle mode the next step starts the new attack, so no sample is lost
        // between rounds: with both times at 2, linear curves and a threshold below 0.5, the
        // levels repeat as 0.5, 1, 0.5, 0.
        if (level_ <= kThreshold) {
            state_ = Idle;
            endOfRelease = 1.0;
            if (cycle_)
                cycleRestart_ = true;
        }
    }
}

template <int32_t AttackCurve, int32_t ReleaseCurve>
NODLET_FORM_BODY AttackReleaseEnvelope::Outputs AttackReleaseEnvelope::stepWith(Sample attackTime, Sample releaseTime,
                                                                      Sample gateIn, Sample trigger)
{
    using namespace ar_envelope;
    // "!(t >= 1)" also maps not-a-number times to one sample.
    const double ta = attackTime >= 1 ? double(attackTime) : 1.0;
    const double tr = releaseTime >= 1 ? double(releaseTime) : 1.0;

    bool gateOn;
    double g;
    // In cycle mode the gate input is ignored and cycleRestart_ acts as a gate of level 1.
    if (cycle_) {
        gateOn = cycleRestart_;
        g = gateOn ? 1.0 : 0.0;
    } else {
        // A latched trigger stands in for an open gate of level 1, which lets a one-sample trigger
        // complete a whole attack. A gate that is not a number fails the comparison and counts as
        // closed.
        gateOn = triggerLatch_ || gateIn > 0;
        g = triggerLatch_ ? 1.0 : double(gateIn);
    }
    const bool t = trigger == 1;
    double endOfAttack = 0.0;
    double endOfRelease = 0.0;
    const Next next = transition<AttackCurve, ReleaseCurve>(gateOn, t, g, endOfAttack);
    advance<AttackCurve, ReleaseCurve>(next, g, ta, tr, endOfRelease);

    // This comes before the outputs are filled, so the offending sample already reads 0. Phase and
    // reference are cleared too, since a value that is not a number would spread through later
    // steps and fail their comparisons.
    if (!std::isfinite(level_)) {
        state_ = Idle;
        level_ = 0.0;
        phase_ = 0.0;
        reference_ = 0.0;
        triggerLatch_ = false;
    }

    Outputs out;
    out.level = static_cast<Sample>(level_);
    out.active = level_ > kThreshold ? Sample(1) : Sample(0);
    out.endOfAttack = static_cast<Sample>(endOfAttack);
    out.endOfRelease = static_cast<Sample>(endOfRelease);
    return out;
}

namespace ar_envelope {

// The output pointers the span loops share. They point to the start of the block, and spans index
// them with the same k as the inputs.
struct OutputBlocks {
    Sample* level;
    Sample* active;
    Sample* endOfAttack;
    Sample* endOfRelease;
};

// Spans of samples k up to the returned end that run as their steps would
// (neither in cycle mode nor latched), with the state in the caller's
// locals. A step of Sustain with an open, finite gate only follows it: a
// span of them is a copy and a compare; the caller takes the last gate as
// the level.
NODLET_FORM_BODY uint32_t sustainSpan(const Sample* gate, const OutputBlocks& out, uint32_t k, uint32_t n)
{
    uint32_t end = k;
    // An infinite gate or one that is not a number fails these tests and is left to the full step,
    // which handles the reset or the release.
    while (end < n && gate[end] > 0 && double(gate[end]) <= std::numeric_limits<double>::max())
        ++end;
    for (uint32_t i = k; i < end; ++i) {
        out.level[i] = gate[i];
        out.active[i] = double(gate[i]) > AttackReleaseEnvelope::kThreshold ? Sample(1) : Sample(0);
        out.endOfAttack[i] = 0;
        out.endOfRelease[i] = 0;
    }
    return end;
}

// Idle with a closed gate and no trigger stays idle at 0.
NODLET_FORM_BODY uint32_t idleSpan(const Sample* gate, const Sample* trigger, const OutputBlocks& out, uint32_t k,
                                   uint32_t n)
{
    uint32_t end = k;
    // The negated comparisons treat inputs that are not numbers as a closed gate and no trigger,
    // just as the full step does.
    while (end < n && !(gate[end] > 0) && !(trigger[end] == 1))
        ++end;
    for (uint32_t i = k; i < end; ++i) {
        out.level[i] = 0;
        out.active[i] = 0;
        out.endOfAttack[i] = 0;
        out.endOfRelease[i] = 0;
    }
    return end;
}

// A release with a closed gate and no trigger that stays above the
// threshold: the curve's step alone. The sample that ends it (or meets a
// gate or trigger) is left to the full step, which starts again from the
// same phase.
template <int32_t ReleaseCurve>
NODLET_FORM_BODY uint32_t releaseSpan(const Sample* releaseTime, const Sample* gate, const Sample* trigger,
                                      const OutputBlocks& out, uint32_t k, uint32_t n, double& phase,
                                      double& level, double reference)
{
    constexpr double kDrop = ReleaseCurve == AttackReleaseEnvelope::Logarithmic ? kEMinus1 : 1.0;
    uint32_t i = k;
    for (; i < n; ++i) {
        if (gate[i] > 0 || trigger[i] == 1)
            break;
        const double tr = releaseTime[i] >= 1 ? double(releaseTime[i]) : 1.0;
        // The new phase and level stay in locals until the sample is accepted. With a linear phase
        // of 0.25 and a time of 4, p becomes 0 and the loop stops with phase still at 0.25; the
        // full step then takes the same drop once and sends the pulse.
        const double p = phase - kDrop / tr;
        const double l = curveValue<ReleaseCurve>(p, reference);
        // Written as a negation so that a level that is not a number also stops the span.
        if (!(l > AttackReleaseEnvelope::kThreshold && l <= std::numeric_limits<double>::max()))
            break;
        phase = p;
        level = l;
        out.level[i] = static_cast<Sample>(l);
        out.active[i] = 1;
        out.endOfAttack[i] = 0;
        out.endOfRelease[i] = 0;
    }
    return i;
}

// An attack with an open gate still above the level by more than the
// threshold: the curve's step alone, the gate the reference; the sample
// that ends it (or would not be finite) is left to the full step.
template <int32_t AttackCurve>
NODLET_FORM_BODY uint32_t attackSpan(const Sample* attackTime, const Sample* gate, const OutputBlocks& out,
                                     uint32_t k, uint32_t n, double& phase, double& level, double& reference)
{
    constexpr bool kLog = AttackCurve == AttackReleaseEnvelope::Logarithmic;
    constexpr double kEnd = kLog ? kE : 1.0;
    constexpr double kRise = kLog ? kEMinus1 : 1.0;
    uint32_t i = k;
    for (; i < n; ++i) {
        const double g = double(gate[i]);
        // level is the one from the sample before, as in transition. Triggers need no test here
        // because a running attack ignores them.
        if (!(gate[i] > 0) || !(g - level > AttackReleaseEnvelope::kThreshold))
            break;
        const double ta = attackTime[i] >= 1 ? double(attackTime[i]) : 1.0;
        double p = phase + kRise / ta;
        if (p > kEnd)
            p = kEnd;
        const double l = curveValue<AttackCurve>(p, g);
        if (!(std::fabs(l) <= std::numeric_limits<double>::max()))
            break;
        phase = p;
        level = l;
        reference = g;
        out.level[i] = static_cast<Sample>(l);
        // The first samples of a slow attack can still lie at or below the threshold, so activity
        // is compared here, whereas a release span may write a constant 1.
        out.active[i] = l > AttackReleaseEnvelope::kThreshold ? Sample(1) : Sample(0);
        out.endOfAttack[i] = 0;
        out.endOfRelease[i] = 0;
    }
    return i;
}

} // namespace ar_envelope

template <int32_t AttackCurve, int32_t ReleaseCurve>
NODLET_FORM_BODY void AttackReleaseEnvelope::runSteps(const Sample* attackTime, const Sample* releaseTime,
                                                      const Sample* gate, const Sample* trigger, Sample* level,
                                                      Sample* active, Sample* endOfAttack, Sample* endOfRelease,
                                                      uint32_t n)
{
    // The state in a local copy: the output stores cannot alias it, so it
    // stays in registers for the block.
    AttackReleaseEnvelope e = *this;
    const ar_envelope::OutputBlocks out{level, active, endOfAttack, endOfRelease};
    // Where no span starts, a few steps run before the next try, so that a
    // signal changing at every sample pays little for the tries.
    constexpr uint32_t kSteps = 8;
    uint32_t k = 0;
    while (k < n) {
        // Spans of each state, where a step only holds, follows the gate or
        // steps the curve; the rest one step at a time.
        if (!e.cycle_ && !e.triggerLatch_) {
            uint32_t end = k;
            if (e.state_ == Sustain) {
                end = ar_envelope::sustainSpan(gate, out, k, n);
                // Leaves the state as the last step of the span would have, so that a release
                // right after it falls from the last open gate.
                if (end > k)
                    e.reference_ = e.level_ = double(gate[end - 1]);
            } else if (e.state_ == Idle) {
                end = ar_envelope::idleSpan(gate, trigger, out, k, n);
                if (end > k)
                    e.phase_ = e.level_ = 0.0;
            } else if (e.state_ == Release) {
                double phase = e.phase_, reached = e.level_;
                end = ar_envelope::releaseSpan<ReleaseCurve>(releaseTime, gate, trigger, out, k, n, phase, reached,
                                                             e.reference_);
                e.phase_ = phase;
                e.level_ = reached;
            } else if (e.state_ == Attack) {
                double phase = e.phase_, reached = e.level_, reference = e.reference_;
                end = ar_envelope::attackSpan<AttackCurve>(attackTime, gate, out, k, n, phase, reached, reference);
                e.phase_ = phase;
                e.level_ = reached;
                e.reference_ = reference;
            }
            // After progress the loop tries again; if the sample that stopped the span stops it
            // once more, end equals k and the full steps below take over. Every pass therefore
            // moves k forward.
            if (end > k) {
                k = end;
                continue;
            }
        }
        // Comparing n - k avoids an overflow of k + kSteps near the top of the 32-bit range. With
        // n = 20, k = 4 stops at 12 and k = 16 stops at 20.
        for (const uint32_t stop = n - k < kSteps ? n : k + kSteps; k < stop; ++k) {
            const Outputs o =
                e.stepWith<AttackCurve, ReleaseCurve>(attackTime[k], releaseTime[k], gate[k], trigger[k]);
            level[k] = o.level;
            active[k] = o.active;
            endOfAttack[k] = o.endOfAttack;
            endOfRelease[k] = o.endOfRelease;
        }
    }
    *this = e;
}

template <int32_t AttackCurve, int32_t ReleaseCurve>
void AttackReleaseEnvelope::runWith(const Sample* attackTime, const Sample* releaseTime, const Sample* gate,
                                    const Sample* trigger, Sample* level, Sample* active, Sample* endOfAttack,
                                    Sample* endOfRelease, uint32_t n)
{
    runSteps<AttackCurve, ReleaseCurve>(attackTime, releaseTime, gate, trigger, level, active, endOfAttack,
                                        endOfRelease, n);
}

// Shares runSteps with the portable form, so a change to the envelope's behaviour is made in one
// place for both.
template <int32_t AttackCurve, int32_t ReleaseCurve>
NODLET_AVX2_FORM void AttackReleaseEnvelope::runWithAVX2(const Sample* attackTime, const Sample* releaseTime,
                                                         const Sample* gate, const Sample* trigger, Sample* level,
                                                         Sample* active, Sample* endOfAttack,
                                                         Sample* endOfRelease, uint32_t n)
{
    runSteps<AttackCurve, ReleaseCurve>(attackTime, releaseTime, gate, trigger, level, active, endOfAttack,
                                        endOfRelease, n);
}

namespace ar_envelope {

// The curve pair as one index: attack * 3 + release; a curve outside the
// three plays linear, as it always has.
constexpr int32_t pairOf(int32_t attack, int32_t release)
{
    const auto known = [](int32_t c) {
        return c == AttackReleaseEnvelope::Logarithmic || c == AttackReleaseEnvelope::Exponential ? c : 0;
    };
    // Logarithmic attack with exponential release gives 1 * 3 + 2 = 5; an attack value of 7 counts
    // as 0. The case labels in step and run rely on this numbering, so another curve would need a
    // wider factor and new cases in both.
    return known(attack) * 3 + known(release);
}

} // namespace ar_envelope

AttackReleaseEnvelope::Outputs AttackReleaseEnvelope::step(Sample attackTime, Sample releaseTime, Sample gate,
                                                          Sample trigger)
{
    // Pair 0, linear both ways, is the default case.
    switch (ar_envelope::pairOf(attackCurve_, releaseCurve_)) {
    case 1: return stepWith<Linear, Logarithmic>(attackTime, releaseTime, gate, trigger);
    case 2: return stepWith<Linear, Exponential>(attackTime, releaseTime, gate, trigger);
    case 3: return stepWith<Logarithmic, Linear>(attackTime, releaseTime, gate, trigger);
    case 4: return stepWith<Logarithmic, Logarithmic>(attackTime, releaseTime, gate, trigger);
    case 5: return stepWith<Logarithmic, Exponential>(attackTime, releaseTime, gate, trigger);
    case 6: return stepWith<Exponential, Linear>(attackTime, releaseTime, gate, trigger);
    case 7: return stepWith<Exponential, Logarithmic>(attackTime, releaseTime, gate, trigger);
    case 8: return stepWith<Exponential, Exponential>(attackTime, releaseTime, gate, trigger);
    default: return stepWith<Linear, Linear>(attackTime, releaseTime, gate, trigger);
    }
}

// The curves are read once here and hold for the whole block, so a curve change takes effect
// between calls. With n = 0 the state stays as it is.
void AttackReleaseEnvelope::run(const Sample* attackTime, const Sample* releaseTime, const Sample* gate,
                                const Sample* trigger, Sample* level, Sample* active, Sample* endOfAttack,
                                Sample* endOfRelease, uint32_t n, bool avx2)
{
    const auto all = [&](auto portable, auto wide) {
        (this->*(avx2 ? wide : portable))(attackTime, releaseTime, gate, trigger, level, active, endOfAttack,
                                          endOfRelease, n);
    };
    using E = AttackReleaseEnvelope;
    switch (ar_envelope::pairOf(attackCurve_, releaseCurve_)) {
    case 1: return all(&E::runWith<Linear, Logarithmic>, &E::runWithAVX2<Linear, Logarithmic>);
    case 2: return all(&E::runWith<Linear, Exponential>, &E::runWithAVX2<Linear, Exponential>);
    case 3: return all(&E::runWith<Logarithmic, Linear>, &E::runWithAVX2<Logarithmic, Linear>);
    case 4: return all(&E::runWith<Logarithmic, Logarithmic>, &E::runWithAVX2<Logarithmic, Logarithmic>);
    case 5: return all(&E::runWith<Logarithmic, Exponential>, &E::runWithAVX2<Logarithmic, Exponential>);
    case 6: return all(&E::runWith<Exponential, Linear>, &E::runWithAVX2<Exponential, Linear>);
    case 7: return all(&E::runWith<Exponential, Logarithmic>, &E::runWithAVX2<Exponential, Logarithmic>);
    case 8: return all(&E::runWith<Exponential, Exponential>, &E::runWithAVX2<Exponential, Exponential>);
    default: return all(&E::runWith<Linear, Linear>, &E::runWithAVX2<Linear, Linear>);
    }
}

} // namespace tarvik
