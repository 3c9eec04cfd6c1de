#include "modules/audio/filters/CrossoverFilter.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"

namespace tarvik {

CrossoverFilter::CrossoverFilter()
{
    typeId = "com.tarvik.CrossoverFilter";
    displayName = "Crossover Filter";
    setChannels(SignalSample, 2, 2);
    auto* type = new Parameter(this, 0, "Crossover Type", 0.0, 0.0, 1.0, 1.0, toGUIKind(Control::Choice), true, "", 0, 0);
    type->addChoices({"1-Pole, 1-Zero", "5th Order"});
    addParameter(type);
    capabilityFlags |= FlagStepByStep;
}

void CrossoverFilter::initialize()
{
    split_.setSampleRate(dspInfo->sampleRate);
}

void CrossoverFilter::dspInfoChanged()
{
    split_.setSampleRate(dspInfo->sampleRate);
}

void CrossoverFilter::nameConnectors()
{
    inputPins[0].name = "Sample Input";
    inputPins[1].name = AudioModuleText::withRange("Crossover Frequency Input (Hz)", dspInfo->nyquist);
    outputPins[0].name = "LP Output";
    outputPins[1].name = "HP Output";
}

void CrossoverFilter::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id == 0 || id == AllParameters) {
        int type = 0;
        getParameter(0)->getValue(type);
        split_.setType(type);
    }
}

void CrossoverFilter::stop()
{
    Nodlet::stop();
    split_.reset();
}

void CrossoverFilter::process()
{
    split_.process(sampleInPtr[0], sampleInPtr[1], sampleOut[0], sampleOut[1], dspInfo->bufferSize);
}

void CrossoverFilter::processSample()
{
    split_.step(sampleInStep[0], sampleInStep[1], sampleOutStep[0], sampleOutStep[1]);
}

} // namespace tarvik
