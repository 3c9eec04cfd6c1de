/*
 * Computes a triggered exponential decay sample by sample; step and process both go through tick
 * and so continue the same level.
 */
#include "modules/audio/envelopes/DecayEnvelope.h"

#include "modules/audio/common/ModuleMath.h"

#include <cmath>

namespace tarvik {

double DecayEnvelope::coefficientFor(double ms, double samplesPerMs)
{
    if (!(ms > 0.0))
        ms = 0.0;
    // The added millisecond keeps the length above zero: at 48 samples per ms, 0 ms gives 48
    // samples and 99 ms gives 4800.
    return ModuleMath::decayCoefficient((ms + 1.0) * samplesPerMs);
}

void DecayEnvelope::step(Sample trigger, Sample& envelope, Sample& gate)
{
    tick(trigger, coefficient(), envelope, gate);
}

void DecayEnvelope::tick(Sample trigger, double coefficient, Sample& envelope, Sample& gate)
{
    // NaN compares unequal to 0 but must not trigger.
    if (trigger != 0 && !std::isnan(trigger))
        level_ = 1.0;
    // Written before the decay, so a trigger sample itself reads 1: with coefficient 0.5 the
    // outputs run 1, 0.5, 0.25.
    envelope = static_cast<Sample>(level_);
    level_ *= coefficient;
    gate = level_ > ModuleMath::kActivityThreshold ? Sample(1) : Sample(0);
}

void DecayEnvelope::process(const Sample* trigger, Sample* envelope, Sample* gate, uint32_t count)
{
    const double c = coefficient();
    for (uint32_t i = 0; i < count; ++i)
        tick(trigger[i], c, envelope[i], gate[i]);
}

} // namespace tarvik
