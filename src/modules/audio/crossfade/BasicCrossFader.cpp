#include "modules/audio/crossfade/BasicCrossFader.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/crossfade/CrossfadeCurves.h"

namespace tarvik {

BasicCrossFader::BasicCrossFader() : BasicCrossFader("BasicCrossFader", false) {}

BasicCrossFader::BasicCrossFader(const char* typeName, bool fanOut) : fanOut_(fanOut)
{
    typeId = std::string("com.tarvik.") + typeName;
    displayName = fanOut ? "FaderCross" : "CrossFader";
    if (fanOut)
        setChannels(SignalSample, 3, 4);
    else
        setChannels(SignalSample, 5, 2);
    auto* type = new Parameter(this, 0, "Crossfade Type", 0.0, 0.0, 8.0, 1.0, toGUIKind(Control::Choice), true, "", 0, 0);
    type->addChoices(CrossfadeCurves::typeNames());
    addParameter(type);
    capabilityFlags |= FlagStepByStep;
}

void BasicCrossFader::nameConnectors()
{
    if (fanOut_) {
        inputPins[2].name = "Fade value [0,1]";
        return;
    }
    inputPins[0].name = "Left Signal L";
    inputPins[1].name = "Left Signal R";
    inputPins[2].name = "Right Signal L";
    inputPins[3].name = "Right Signal R";
    inputPins[4].name = "Fade value [0,1]";
}

void BasicCrossFader::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id == 0 || id == AllParameters) {
        int type = 0;
        getParameter(0)->getValue(type);
        type_ = type;
    }
}

void BasicCrossFader::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const int32_t type = type_;
    double a = 0.0;
    double b = 0.0;
    if (fanOut_) {
        const Sample* l = sampleInPtr[0];
        const Sample* r = sampleInPtr[1];
        const Sample* v = sampleInPtr[2];
        for (uint32_t k = 0; k < n; ++k) {
            CrossfadeCurves::gains(type, v[k], a, b);
            sampleOut[0][k] = static_cast<Sample>(a * l[k]);
            sampleOut[1][k] = static_cast<Sample>(a * r[k]);
            sampleOut[2][k] = static_cast<Sample>(b * l[k]);
            sampleOut[3][k] = static_cast<Sample>(b * r[k]);
        }
    } else {
        const Sample* v = sampleInPtr[4];
        for (uint32_t k = 0; k < n; ++k) {
            CrossfadeCurves::gains(type, v[k], a, b);
            sampleOut[0][k] = static_cast<Sample>(a * sampleInPtr[0][k] + b * sampleInPtr[2][k]);
            sampleOut[1][k] = static_cast<Sample>(a * sampleInPtr[1][k] + b * sampleInPtr[3][k]);
        }
    }
}

void BasicCrossFader::processSample()
{
    double a = 0.0;
    double b = 0.0;
    if (fanOut_) {
        CrossfadeCurves::gains(type_, sampleInStep[2], a, b);
        const double l = sampleInStep[0];
        const double r = sampleInStep[1];
        sampleOutStep[0] = static_cast<Sample>(a * l);
        sampleOutStep[1] = static_cast<Sample>(a * r);
        sampleOutStep[2] = static_cast<Sample>(b * l);
        sampleOutStep[3] = static_cast<Sample>(b * r);
    } else {
        CrossfadeCurves::gains(type_, sampleInStep[4], a, b);
        sampleOutStep[0] = static_cast<Sample>(a * sampleInStep[0] + b * sampleInStep[2]);
        sampleOutStep[1] = static_cast<Sample>(a * sampleInStep[1] + b * sampleInStep[3]);
    }
}

} // namespace tarvik
