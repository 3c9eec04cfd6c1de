#include "modules/audio/envelopes/NodletAR.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"

namespace tarvik {

NodletAR::NodletAR()
{
    typeId = "com.tarvik.NodletAR";
    displayName = "Attack Release";
    setChannels(SignalSample, 4, 4);
    const std::vector<std::string> curves = {"Linear", "Logarithmic", "Exponential"};
    auto* attack = new Parameter(this, 0, "Attack Curve Type", 0.0, 0.0, 2.0, 1.0, toGUIKind(Control::Choice), true, "", 0, 0);
    attack->addChoices(curves);
    addParameter(attack);
    auto* release = new Parameter(this, 1, "Release Curve Type", 0.0, 0.0, 2.0, 1.0, toGUIKind(Control::Choice), true, "", 0, 0);
    release->addChoices(curves);
    addParameter(release);
    addParameter(new Parameter(this, 2, "Cycle Mode", false, toGUIKind(Control::Checkbox), true));
    capabilityFlags |= FlagStepByStep;
}

void NodletAR::nameConnectors()
{
    inputPins[0].name = "Attack time in samples";
    inputPins[1].name = "Release time in samples";
    inputPins[2].name = "Gate";
    inputPins[3].name = "Trigger Input";
    outputPins[0].name = "Envelope Output";
    outputPins[1].name = "Activity Gate";
    outputPins[2].name = "End Of Attack Trigger";
    outputPins[3].name = "End Of Release Trigger";
}

void NodletAR::process()
{
    const uint32_t n = dspInfo->bufferSize;
    for (uint32_t k = 0; k < n; ++k) {
        const auto o = envelope_.step(sampleInPtr[0][k], sampleInPtr[1][k], sampleInPtr[2][k], sampleInPtr[3][k]);
        sampleOut[0][k] = o.level;
        sampleOut[1][k] = o.active;
        sampleOut[2][k] = o.endOfAttack;
        sampleOut[3][k] = o.endOfRelease;
    }
}

void NodletAR::processSample()
{
    const auto o = envelope_.step(sampleInStep[0], sampleInStep[1], sampleInStep[2], sampleInStep[3]);
    sampleOutStep[0] = o.level;
    sampleOutStep[1] = o.active;
    sampleOutStep[2] = o.endOfAttack;
    sampleOutStep[3] = o.endOfRelease;
}

void NodletAR::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    int attack = 0;
    int release = 0;
    bool cycle = false;
    switch (id) {
    case 0:
        getParameter(0)->getValue(attack);
        envelope_.setAttackCurve(attack);
        break;
    case 1:
        getParameter(1)->getValue(release);
        envelope_.setReleaseCurve(release);
        break;
    case 2:
        getParameter(2)->getValue(cycle);
        envelope_.setCycleMode(cycle);
        break;
    case AllParameters:
        getParameter(0)->getValue(attack);
        getParameter(1)->getValue(release);
        getParameter(2)->getValue(cycle);
        envelope_.setAll(attack, release, cycle);
        break;
    default:
        break;
    }
}

} // namespace tarvik
