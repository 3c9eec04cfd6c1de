#include "modules/audio/shaping/Gate.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"

#include <algorithm>

namespace tarvik {

Gate::Gate()
{
    typeId = "com.tarvik.Gate";
    displayName = "Gate";
    setChannels(SignalSample, 0, 1);
    addParameter(new Parameter(this, 0, "Gate", false, toGUIKind(Control::Checkbox), true));
    capabilityFlags |= FlagStepByStep;
}

void Gate::nameConnectors()
{
    outputPins[0].name = "Gate Output";
}

void Gate::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id != 0 && id != AllParameters)
        return;
    bool on = false;
    getParameter(0)->getValue(on);
    on_ = on;
    value_ = on ? 1.0 : 0.0;
}

void Gate::process()
{
    std::fill(sampleOut[0], sampleOut[0] + dspInfo->bufferSize, static_cast<Sample>(value_));
}

void Gate::processSample()
{
    sampleOutStep[0] = static_cast<Sample>(value_);
}

} // namespace tarvik
