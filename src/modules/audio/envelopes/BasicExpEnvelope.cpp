#include "modules/audio/envelopes/BasicExpEnvelope.h"

#include "model/context/DSPInfo.h"

#include <cmath>

namespace tarvik {

BasicExpEnvelope::BasicExpEnvelope()
{
    typeId = "com.tarvik.BasicExpEnvelope";
    displayName = "Basic Exponential Envelope";
    setChannels(SignalSample, 2, 2);
    capabilityFlags &= ~(FlagRandomize | FlagPresets);
    capabilityFlags |= FlagStepByStep;
    guiType = GUINone;
}

void BasicExpEnvelope::dspInfoChanged()
{
    cacheValid_ = false;
}

void BasicExpEnvelope::nameConnectors()
{
    inputPins[0].name = "Trigger Input";
    inputPins[1].name = "Decay Time (ms) [0,...]";
    outputPins[0].name = "Envelope Output";
    outputPins[1].name = "Activity Gate";
}

void BasicExpEnvelope::takeDecayTime(Sample input)
{
    // A time that is not a number counts as 0, so it is cached like any other.
    double decay = std::fabs(double(input));
    if (std::isnan(decay))
        decay = 0.0;
    if (cacheValid_ && decay == cachedDecay_)
        return;
    envelope_.setCoefficient(DecayEnvelope::coefficientFor(decay, dspInfo->samplesPerMs));
    cachedDecay_ = decay;
    cacheValid_ = true;
}

void BasicExpEnvelope::process()
{
    takeDecayTime(sampleInPtr[1][0]);
    envelope_.process(sampleInPtr[0], sampleOut[0], sampleOut[1], dspInfo->bufferSize);
}

void BasicExpEnvelope::start()
{
    envelope_.reset();
}

void BasicExpEnvelope::processSample()
{
    takeDecayTime(sampleInStep[1]);
    envelope_.step(sampleInStep[0], sampleOutStep[0], sampleOutStep[1]);
}

} // namespace tarvik
