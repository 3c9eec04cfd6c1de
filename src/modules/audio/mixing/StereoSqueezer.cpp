#include "modules/audio/mixing/StereoSqueezer.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"

namespace tarvik {

StereoSqueezer::StereoSqueezer()
{
    typeId = "com.tarvik.StereoSqueezer";
    displayName = "Stereo Squeezer";
    setChannels(SignalSample, 2, 2);
    addParameter(new Parameter(this, 0, "Width", 1.0, 0.0, 1.0, 0.01, toGUIKind(Control::Slider), true, "", 3,
                               Parameter::CurveLinear));
    capabilityFlags |= FlagStepByStep;
}

void StereoSqueezer::parameterChanged(int32_t id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id != 0 && id != AllParameters)
        return;
    double w = 1.0;
    if (Parameter* q = getParameter(0))
        q->getValue(w);
    direct_.store(w * 0.5 + 0.5, std::memory_order_relaxed);
    opposite_.store((1.0 - w) * 0.5, std::memory_order_relaxed);
}

void StereoSqueezer::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const double d = directGain();
    const double o = oppositeGain();
    const Sample* l = sampleInPtr[0];
    const Sample* r = sampleInPtr[1];
    Sample* outL = sampleOut[0];
    Sample* outR = sampleOut[1];
    for (uint32_t i = 0; i < n; ++i) {
        const double li = l[i];
        const double ri = r[i];
        outL[i] = static_cast<Sample>(o * ri + d * li);
        outR[i] = static_cast<Sample>(d * ri + o * li);
    }
}

void StereoSqueezer::processSample()
{
    const double d = directGain();
    const double o = oppositeGain();
    const double li = sampleInStep[0];
    const double ri = sampleInStep[1];
    sampleOutStep[0] = static_cast<Sample>(o * ri + d * li);
    sampleOutStep[1] = static_cast<Sample>(d * ri + o * li);
}

} // namespace tarvik
