#include "modules/audio/mixing/Pan.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "util/StringTools.h"

#include <cmath>

namespace tarvik {

Pan::Pan()
{
    typeId = "com.tarvik.Pan";
    displayName = "Pan";
    setChannels(SignalSample, 1, 2);
    addParameter(new Parameter(this, 0, "Pan", kQuarterPi, 0.0, kHalfPi, 0.01, toGUIKind(Control::Slider), true, "",
                               3, Parameter::CurveLinear));
    capabilityFlags |= FlagStepByStep;
}

void Pan::initialize()
{
    glide_.setLength(GainGlide<2>::lengthFor(dspInfo ? dspInfo->sampleRate : 44100.0));
}

void Pan::dspInfoChanged()
{
    initialize();
}

void Pan::parameterChanged(int32_t id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id != 0 && id != AllParameters)
        return;
    double v = kQuarterPi;
    if (Parameter* q = getParameter(0))
        q->getValue(v);
    const double targets[2] = {std::cos(v), std::sin(v)};
    glide_.setTargets(targets);
}

void Pan::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const Sample* x = sampleInPtr[0];
    Sample* left = sampleOut[0];
    Sample* right = sampleOut[1];
    const uint32_t k = glide_.beginBlock(n);
    for (uint32_t i = 0; i < k; ++i) {
        left[i] = static_cast<Sample>(x[i] * glide_.gain(0));
        right[i] = static_cast<Sample>(x[i] * glide_.gain(1));
        glide_.step();
    }
    glide_.endBlock();
    const double gl = glide_.gain(0);
    const double gr = glide_.gain(1);
    for (uint32_t i = k; i < n; ++i) {
        left[i] = static_cast<Sample>(x[i] * gl);
        right[i] = static_cast<Sample>(x[i] * gr);
    }
}

void Pan::processSample()
{
    double g[2];
    glide_.nextSample(g);
    const double x = sampleInStep[0];
    sampleOutStep[0] = static_cast<Sample>(x * g[0]);
    sampleOutStep[1] = static_cast<Sample>(x * g[1]);
}

void Pan::formatValue(Parameter* parameter, std::string& out)
{
    if (!parameter || parameter->getId() != 0) {
        Nodlet::formatValue(parameter, out);
        return;
    }
    double v = 0.0;
    parameter->getValue(v);
    if (v == 0.0)
        out = "Left Signal";
    else if (v == kQuarterPi)
        out = "Both Signals";
    else if (v == kHalfPi)
        out = "Right Signal";
    else
        PDoubleToString(out, (v / kHalfPi - 0.5) * 2.0, false);
}

} // namespace tarvik
