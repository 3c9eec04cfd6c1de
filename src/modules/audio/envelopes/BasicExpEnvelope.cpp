/*
 * Converts a decay time read from a pin into the coefficient of a DecayEnvelope, which then
 * produces level and gate. Block and step processing both refresh that coefficient first, through
 * the same cache.
 */
#include "modules/audio/envelopes/BasicExpEnvelope.h"

#include "model/context/DSPInfo.h"

#include <cmath>

namespace tarvik {

BasicExpEnvelope::BasicExpEnvelope()
{
    declare(kTypeId, "Basic Exponential Envelope").removeFlags(FlagRandomize | FlagPresets).addFlags(FlagStepByStep).window(GUINone);
    pins(SignalSample, {"Trigger Input", "Decay Time (ms) [0,...]"}, {"Envelope Output", "Activity Gate"});
}

void BasicExpEnvelope::dspInfoChanged()
{
    // The coefficient also depends on samplesPerMs, so an unchanged time must be converted again.
    cacheValid_ = false;
}

void BasicExpEnvelope::takeDecayTime(Sample input)
{
    // A time that is not a number counts as 0, so it is cached like any other.
    double decay = std::fabs(double(input));
    if (std::isnan(decay))
        decay = 0.0;
    // cachedDecay_ starts at 0, so without the flag a first time of 0 would match and leave the
    // coefficient unset.
    if (cacheValid_ && decay == cachedDecay_)
        return;
    envelope_.setCoefficient(DecayEnvelope::coefficientFor(decay, dsp().samplesPerMs));
    cachedDecay_ = decay;
    cacheValid_ = true;
}

void BasicExpEnvelope::process()
{
    takeDecayTime(in(DecayTime)[0]);
    envelope_.process(in(Trigger), out(Level), out(Gate), blockSize());
}

void BasicExpEnvelope::start()
{
    envelope_.reset();
}

void BasicExpEnvelope::processSample()
{
    takeDecayTime(stepIn(DecayTime));
    envelope_.step(stepIn(Trigger), stepOut(Level), stepOut(Gate));
}

} // namespace tarvik
