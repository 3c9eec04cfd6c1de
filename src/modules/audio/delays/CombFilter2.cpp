#include "modules/audio/delays/CombFilter2.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"

namespace tarvik {

CombFilter2::CombFilter2()
{
    typeId = "com.tarvik.CombFilter2";
    displayName = "Comb Filter 2";
    setChannels(SignalSample, 3, 1);
    addParameter(new Parameter(this, 0, "Feedback", 0.5, 0.0, 1.0, 0.01, toGUIKind(Control::Slider), true, "x", 3, 0));
    capabilityFlags |= FlagStepByStep;
}

void CombFilter2::initialize()
{
    comb_.setSampleRate(dspInfo->sampleRate);
}

void CombFilter2::dspInfoChanged()
{
    comb_.setSampleRate(dspInfo->sampleRate);
}

void CombFilter2::nameConnectors()
{
    inputPins[1].name = "Delay Length (in samples) [0, 65535]";
    inputPins[2].name = AudioModuleText::withRange("Filter Frequency Input (Hz)", dspInfo->nyquist);
}

void CombFilter2::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id == 0 || id == AllParameters) {
        double feedback = 0.0;
        getParameter(0)->getValue(feedback);
        comb_.setFeedback(feedback);
    }
}

void CombFilter2::start()
{
    comb_.resetDamping();
}

void CombFilter2::stop()
{
    Nodlet::stop();
    comb_.clear();
}

void CombFilter2::process()
{
    comb_.process(sampleInPtr[0], sampleInPtr[1], sampleInPtr[2], sampleOut[0], dspInfo->bufferSize);
}

void CombFilter2::processSample()
{
    sampleOutStep[0] = comb_.step(sampleInStep[0], sampleInStep[1], sampleInStep[2]);
}

} // namespace tarvik
