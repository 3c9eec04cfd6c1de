#include "modules/audio/delays/CombFilter.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"

namespace tarvik {

CombFilter::CombFilter()
{
    typeId = "com.tarvik.CombFilter";
    displayName = "Comb Filter";
    setChannels(SignalSample, 2, 1);
    addParameter(new Parameter(this, 0, "Feedback", 0.5, 0.0, 1.0, 0.01, toGUIKind(Control::Slider), true, "%", 3, 0));
    addParameter(new Parameter(this, 1, "Dampening", 0.5, 0.0, 1.0, 0.01, toGUIKind(Control::Slider), true, "%", 3, 0));
    capabilityFlags |= FlagStepByStep;
}

void CombFilter::initialize()
{
    comb_.setSampleRate(dspInfo->intSampleRate, dspInfo->sampleRate);
}

void CombFilter::dspInfoChanged()
{
    comb_.setSampleRate(dspInfo->intSampleRate, dspInfo->sampleRate);
}

void CombFilter::nameConnectors()
{
    inputPins[1].name = "delay time (ms) [0, 1000]";
}

void CombFilter::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    double value = 0.0;
    if (id == 0 || id == AllParameters) {
        getParameter(0)->getValue(value);
        comb_.setFeedback(value);
    }
    if (id == 1 || id == AllParameters) {
        getParameter(1)->getValue(value);
        comb_.setDamping(value);
    }
}

void CombFilter::start()
{
    comb_.clear();
}

void CombFilter::process()
{
    comb_.process(sampleInPtr[0], sampleInPtr[1], sampleOut[0], dspInfo->bufferSize);
}

void CombFilter::processSample()
{
    sampleOutStep[0] = comb_.step(sampleInStep[0], sampleInStep[1]);
}

} // namespace tarvik
