/*
 * Drives a DecayEnvelope from a trigger input, with a coefficient that is recomputed when "Decay"
 * or the DSP info changes, not while processing.
 */
#include "modules/audio/envelopes/ExpEnvelope.h"

#include "model/context/DSPInfo.h"

namespace tarvik {

ExpEnvelope::ExpEnvelope()
{
    declare(kTypeId, "Exponential Envelope").addFlags(FlagStepByStep);
    pins(SignalSample, {"Trigger Input"}, {"Envelope Output", "Activity Gate"});
    param(Decay, "Decay").range(0, 60000).value(100).step(0.01).unit("ms").decimals(3)
        .onChange([this] {
            // Without DSP info there is no samplesPerMs to convert with; dspInfoChanged catches up
            // later.
            if (getDSPInfo())
                updateCoefficient();
        });
}

void ExpEnvelope::updateCoefficient()
{
    envelope_.setCoefficient(DecayEnvelope::coefficientFor(param(Decay).value(), dsp().samplesPerMs));
}

void ExpEnvelope::dspInfoChanged()
{
    envelope_.reset();
    updateCoefficient();
}

void ExpEnvelope::process()
{
    envelope_.process(in(Trigger), out(Level), out(Gate), blockSize());
}

void ExpEnvelope::start()
{
    // Clears the level only; the coefficient stays as last set.
    envelope_.reset();
}

void ExpEnvelope::processSample()
{
    envelope_.step(stepIn(Trigger), stepOut(Level), stepOut(Gate));
}

} // namespace tarvik
