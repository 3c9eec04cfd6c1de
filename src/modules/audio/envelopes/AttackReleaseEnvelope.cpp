#include "modules/audio/envelopes/AttackReleaseEnvelope.h"

#include <cmath>

namespace tarvik {

namespace {
constexpr double kE = 2.718281828459045;
constexpr double kEMinus1 = 1.718281828459045;
constexpr double kInvEMinus1 = 0.5819767068693265;
} // namespace

double AttackReleaseEnvelope::attackStart() const
{
    return attackCurve_ == Logarithmic ? 1.0 : 0.0;
}

double AttackReleaseEnvelope::releaseStart() const
{
    return releaseCurve_ == Logarithmic ? kE : 1.0;
}

double AttackReleaseEnvelope::curveValue(int32_t curve, double p, double r) const
{
    switch (curve) {
    case Logarithmic: return r * std::log(p);
    case Exponential: return r * (std::exp(p) - 1.0) * kInvEMinus1;
    default: return r * p;
    }
}

void AttackReleaseEnvelope::setAttackCurve(int32_t curve)
{
    attackCurve_ = curve;
    if (state_ == Attack)
        phase_ = attackStart();
}

void AttackReleaseEnvelope::setReleaseCurve(int32_t curve)
{
    releaseCurve_ = curve;
    if (state_ == Release)
        phase_ = releaseStart();
}

void AttackReleaseEnvelope::setCycleMode(bool on)
{
    cycle_ = on;
    cycleRestart_ = on;
    state_ = Idle;
    phase_ = 0.0;
}

void AttackReleaseEnvelope::setAll(int32_t attackCurve, int32_t releaseCurve, bool cycle)
{
    attackCurve_ = attackCurve;
    releaseCurve_ = releaseCurve;
    cycle_ = cycle;
    cycleRestart_ = cycle;
}

AttackReleaseEnvelope::Outputs AttackReleaseEnvelope::step(Sample attackTime, Sample releaseTime,
                                                          Sample gateIn, Sample trigger)
{
    // "!(t >= 1)" also maps not-a-number times to one sample.
    const double ta = attackTime >= 1 ? double(attackTime) : 1.0;
    const double tr = releaseTime >= 1 ? double(releaseTime) : 1.0;

    bool gateOn;
    double g;
    if (cycle_) {
        gateOn = cycleRestart_;
        g = gateOn ? 1.0 : 0.0;
    } else {
        gateOn = triggerLatch_ || gateIn > 0;
        g = triggerLatch_ ? 1.0 : double(gateIn);
    }
    const bool t = trigger == 1;
    double endOfAttack = 0.0;
    double endOfRelease = 0.0;

    enum { None, AttackStep, ReleaseStep } next = None;
    switch (state_) {
    case Idle:
        if (t || gateOn) {
            state_ = Attack;
            if (t)
                triggerLatch_ = true;
            phase_ = attackStart();
            next = AttackStep;
        } else {
            phase_ = 0.0;
            level_ = 0.0;
        }
        break;
    case Attack:
        if (!gateOn) {
            state_ = Release;
            phase_ = releaseStart();
            endOfAttack = 1.0;
            next = ReleaseStep;
        } else if (g - level_ > kThreshold) {
            next = AttackStep;
        } else {
            endOfAttack = 1.0;
            if (cycle_) {
                cycleRestart_ = false;
                state_ = Release;
                phase_ = releaseStart();
                next = ReleaseStep;
            } else if (triggerLatch_) {
                triggerLatch_ = false;
                state_ = Release;
                phase_ = releaseStart();
                next = ReleaseStep;
            } else {
                state_ = Sustain;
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
            phase_ = releaseStart();
            next = ReleaseStep;
        }
        break;
    case Release:
        if (gateOn || t) {
            state_ = Attack;
            if (reference_ > 0.0) {
                const double ratio = level_ / reference_;
                switch (attackCurve_) {
                case Logarithmic: phase_ = std::exp(ratio); break;
                case Exponential: phase_ = std::log(ratio * kEMinus1 + 1.0); break;
                default: phase_ = ratio; break;
                }
            } else {
                phase_ = attackStart();
            }
            if (t) {
                triggerLatch_ = true;
                g = 1.0;
            }
            next = AttackStep;
        } else {
            next = ReleaseStep;
        }
        break;
    default:
        state_ = Idle;
        break;
    }

    if (next == AttackStep) {
        reference_ = g;
        // The trigger sample advances the phase at a level of 0, so short
        // attacks would run past the curve's end and overshoot the target.
        const double end = attackCurve_ == Logarithmic ? kE : 1.0;
        phase_ += (attackCurve_ == Logarithmic ? kEMinus1 : 1.0) / ta;
        if (phase_ > end)
            phase_ = end;
        level_ = curveValue(attackCurve_, phase_, reference_);
    } else if (next == ReleaseStep) {
        phase_ -= (releaseCurve_ == Logarithmic ? kEMinus1 : 1.0) / tr;
        level_ = curveValue(releaseCurve_, phase_, reference_);
        if (level_ <= kThreshold) {
            state_ = Idle;
            endOfRelease = 1.0;
            if (cycle_)
                cycleRestart_ = true;
        }
    }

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

} // namespace tarvik
