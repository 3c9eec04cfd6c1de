#include "modules/audio/filters/BasicFilter.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"

namespace tarvik {

BasicFilter::BasicFilter()
{
    typeId = "com.tarvik.BasicFilter";
    displayName = "Basic Filter";
    setChannels(SignalSample, 2, 1);
    auto* type = new Parameter(this, 0, "Type", 0.0, 0.0, 5.0, 1.0, toGUIKind(Control::Choice), true, "", 0, 0);
    type->addChoices({"One-Pole HP", "One-Pole LP", "One-Zero HP", "One-Zero LP", "One-Pole, One-Zero HP",
                      "One-Pole, One-Zero LP"});
    addParameter(type);
    capabilityFlags |= FlagStepByStep;
}

void BasicFilter::initialize()
{
    filter_.setSampleRate(dspInfo->sampleRate);
}

void BasicFilter::dspInfoChanged()
{
    filter_.setSampleRate(dspInfo->sampleRate);
}

void BasicFilter::nameConnectors()
{
    inputPins[0].name = "Sample Input";
    inputPins[1].name = AudioModuleText::withRange("Frequency Input (Hz)", dspInfo->nyquist);
}

void BasicFilter::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id == 0 || id == AllParameters) {
        int kind = 0;
        getParameter(0)->getValue(kind);
        filter_.setKind(kind);
    }
}

void BasicFilter::start()
{
    filter_.reset();
}

void BasicFilter::process()
{
    filter_.process(sampleInPtr[0], sampleInPtr[1], sampleOut[0], dspInfo->bufferSize);
}

void BasicFilter::processSample()
{
    sampleOutStep[0] = filter_.step(sampleInStep[0], sampleInStep[1]);
}

} // namespace tarvik
