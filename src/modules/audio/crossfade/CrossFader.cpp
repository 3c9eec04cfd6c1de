#include "modules/audio/crossfade/CrossFader.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/crossfade/CrossfadeCurves.h"
#include "util/StringTools.h"

namespace tarvik {

CrossFader::CrossFader() : CrossFader("CrossFader", "CrossFader", false) {}

CrossFader::CrossFader(const char* typeName, const char* display, bool fanOut) : fanOut_(fanOut)
{
    typeId = std::string("com.tarvik.") + typeName;
    displayName = display;
    if (fanOut)
        setChannels(SignalSample, 2, 4);
    else
        setChannels(SignalSample, 4, 2);
    addParameter(new Parameter(this, 0, "Fader", CrossfadeCurves::kQuarterPi, 0.0, CrossfadeCurves::kHalfPi, 0.01,
                               toGUIKind(Control::Slider), true, "", 3, 0));
    auto* type = new Parameter(this, 1, "Crossfade Type", 0.0, 0.0, 8.0, 1.0, toGUIKind(Control::Choice), true, "", 0, 0);
    type->addChoices(CrossfadeCurves::typeNames());
    addParameter(type);
    capabilityFlags |= FlagStepByStep;
}

void CrossFader::initialize()
{
    const uint32_t length = ParameterRamp::lengthFor(dspInfo->sampleRate);
    gainA_.setLength(length, true);
    gainB_.setLength(length, true);
    gainA_.jumpTo(0.0);
    gainB_.jumpTo(0.0);
}

void CrossFader::dspInfoChanged()
{
    const uint32_t length = ParameterRamp::lengthFor(dspInfo->sampleRate);
    gainA_.setLength(length, true);
    gainB_.setLength(length, true);
}

void CrossFader::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id != AllParameters && id != 0 && id != 1)
        return;
    double theta = 0.0;
    getParameter(0)->getValue(theta);
    int type = 0;
    getParameter(1)->getValue(type);
    type_ = type;
    double a = 0.0;
    double b = 0.0;
    CrossfadeCurves::gains(type, theta / CrossfadeCurves::kHalfPi, a, b);
    gainA_.setTarget(a);
    gainB_.setTarget(b);
}

void CrossFader::formatValue(Parameter* p, std::string& out)
{
    if (!p || p->getId() != 0) {
        Nodlet::formatValue(p, out);
        return;
    }
    double theta = 0.0;
    p->getValue(theta);
    if (theta == 0.0)
        out = "Left Signal";
    else if (theta == CrossfadeCurves::kQuarterPi)
        out = "Both Signals";
    else if (theta == CrossfadeCurves::kHalfPi)
        out = "Right Signal";
    else
        PDoubleToString(out, (theta / CrossfadeCurves::kHalfPi - 0.5) * 2.0, false);
}

inline void CrossFader::writeSample(uint32_t k, double a, double b)
{
    if (fanOut_) {
        const double l = sampleInPtr[0][k];
        const double r = sampleInPtr[1][k];
        sampleOut[0][k] = static_cast<Sample>(a * l);
        sampleOut[1][k] = static_cast<Sample>(a * r);
        sampleOut[2][k] = static_cast<Sample>(b * l);
        sampleOut[3][k] = static_cast<Sample>(b * r);
    } else {
        sampleOut[0][k] = static_cast<Sample>(a * sampleInPtr[0][k] + b * sampleInPtr[2][k]);
        sampleOut[1][k] = static_cast<Sample>(a * sampleInPtr[1][k] + b * sampleInPtr[3][k]);
    }
}

void CrossFader::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const ParameterRamp::Block ra = gainA_.nextBlock(n);
    const ParameterRamp::Block rb = gainB_.nextBlock(n);
    double a = ra.start;
    double b = rb.start;
    for (uint32_t k = 0; k < n; ++k) {
        const double ga = k < ra.count ? a : ra.rest;
        const double gb = k < rb.count ? b : rb.rest;
        writeSample(k, ga, gb);
        a += ra.step;
        b += rb.step;
    }
}

void CrossFader::processSample()
{
    const double a = gainA_.nextSample();
    const double b = gainB_.nextSample();
    if (fanOut_) {
        const double l = sampleInStep[0];
        const double r = sampleInStep[1];
        sampleOutStep[0] = static_cast<Sample>(a * l);
        sampleOutStep[1] = static_cast<Sample>(a * r);
        sampleOutStep[2] = static_cast<Sample>(b * l);
        sampleOutStep[3] = static_cast<Sample>(b * r);
    } else {
        sampleOutStep[0] = static_cast<Sample>(a * sampleInStep[0] + b * sampleInStep[2]);
        sampleOutStep[1] = static_cast<Sample>(a * sampleInStep[1] + b * sampleInStep[3]);
    }
}

} // namespace tarvik
