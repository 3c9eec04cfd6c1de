#include "modules/audio/envelopes/ExpEnvelope.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"

namespace tarvik {

ExpEnvelope::ExpEnvelope()
{
    typeId = "com.tarvik.ExpEnvelope";
    displayName = "Exponential Envelope";
    setChannels(SignalSample, 1, 2);
    addParameter(new Parameter(this, 0, "Decay", 100.0, 0.0, 60000.0, 0.01, toGUIKind(Control::Slider), true, "ms", 3, 0));
    capabilityFlags |= FlagStepByStep;
}

void ExpEnvelope::updateCoefficient()
{
    double decay = 0.0;
    getParameter(0)->getValue(decay);
    envelope_.setCoefficient(DecayEnvelope::coefficientFor(decay, dspInfo->samplesPerMs));
}

void ExpEnvelope::dspInfoChanged()
{
    envelope_.reset();
    updateCoefficient();
}

void ExpEnvelope::nameConnectors()
{
    inputPins[0].name = "Trigger Input";
    outputPins[0].name = "Envelope Output";
    outputPins[1].name = "Activity Gate";
}

void ExpEnvelope::process()
{
    envelope_.process(sampleInPtr[0], sampleOut[0], sampleOut[1], dspInfo->bufferSize);
}

void ExpEnvelope::start()
{
    envelope_.reset();
}

void ExpEnvelope::processSample()
{
    envelope_.step(sampleInStep[0], sampleOutStep[0], sampleOutStep[1]);
}

void ExpEnvelope::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if ((id == 0 || id == AllParameters) && dspInfo)
        updateCoefficient();
}

} // namespace tarvik
