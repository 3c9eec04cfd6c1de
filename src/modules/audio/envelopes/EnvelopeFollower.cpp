/*
 * Tracks the magnitude of a signal with a one-pole filter that switches between two coefficients.
 * Parameter changes and dspInfoChanged store the coefficients; process and processSample load them
 * and advance the same envelope_ through follow().
 */
#include "modules/audio/envelopes/EnvelopeFollower.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/common/ModuleMath.h"

#include <cmath>

namespace tarvik {

EnvelopeFollower::EnvelopeFollower()
{
    declare(kTypeId, "Envelope Follower").addFlags(FlagStepByStep);
    pins(SignalSample, {""}, {"Envelope Output", "Activity gate"});
    param(Attack, "Attack").range(1, 60000).value(500).step(0.01).unit("ms").decimals(3)
        .onChange([this] {
            // The conversion needs the DSP info; until there is one, the change is left to
            // dspInfoChanged, which computes both coefficients.
            if (getDSPInfo())
                attack_.store(coefficientOf(Attack), std::memory_order_relaxed);
        });
    param(Release, "Release").range(1, 60000).value(500).step(0.01).unit("ms").decimals(3)
        .onChange([this] {
            if (getDSPInfo())
                release_.store(coefficientOf(Release), std::memory_order_relaxed);
        });
}

double EnvelopeFollower::coefficientOf(int id) const
{
    // 500 ms at 48 samples per ms becomes a length of 24000 samples.
    return ModuleMath::decayCoefficient(param(id).value() * dsp().samplesPerMs);
}

void EnvelopeFollower::dspInfoChanged()
{
    envelope_ = 0.0;
    attack_.store(coefficientOf(Attack), std::memory_order_relaxed);
    release_.store(coefficientOf(Release), std::memory_order_relaxed);
}

inline double EnvelopeFollower::follow(Sample x, double attack, double release)
{
    double r = std::fabs(double(x));
    // A non-finite value would otherwise stay in envelope_ through the feedback.
    if (!std::isfinite(r))
        r = 0.0;
    const double c = envelope_ < r ? attack : release;
    // From 0.2 towards 0.8 with coefficient 0.9 this gives 0.8 + 0.9 * (0.2 - 0.8) = 0.26; a
    // smaller coefficient moves faster.
    envelope_ = r + c * (envelope_ - r);
    return envelope_;
}

void EnvelopeFollower::process()
{
    const uint32_t n = blockSize();
    // Loaded once, so the whole block runs with one pair of coefficients.
    const double attack = attackCoefficient();
    const double release = releaseCoefficient();
    const Sample* x = in(Signal);
    Sample* level = out(Level);
    Sample* gate = out(Gate);
    for (uint32_t k = 0; k < n; ++k) {
        const double y = follow(x[k], attack, release);
        level[k] = static_cast<Sample>(y);
        gate[k] = y > ModuleMath::kActivityThreshold ? Sample(1) : Sample(0);
    }
    envelope_ = ModuleMath::flushState(envelope_);
}

void EnvelopeFollower::stop()
{
    DeclaredNodlet::stop();
    envelope_ = 0.0;
}

void EnvelopeFollower::processSample()
{
    const double y = follow(stepIn(Signal), attackCoefficient(), releaseCoefficient());
    stepOut(Level) = static_cast<Sample>(y);
    stepOut(Gate) = y > ModuleMath::kActivityThreshold ? Sample(1) : Sample(0);
    envelope_ = ModuleMath::flushState(envelope_);
}

} // namespace tarvik
