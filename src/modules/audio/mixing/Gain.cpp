#include "modules/audio/mixing/Gain.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"

namespace tarvik {

namespace {
constexpr int kGuiSlider = 1;
} // namespace

Gain::Gain(bool unlimited) : unlimited_(unlimited)
{
    typeId = unlimited ? "com.tarvik.GainUnlimited" : "com.tarvik.Gain";
    displayName = unlimited ? "Gain Unltd" : "Gain";
    setChannels(SignalSample, 2, 2);

    auto* amplitude = new Parameter(this, 0, "Amplitude", 1.0, 0.0, unlimited ? kUnlimitedMax : kLimitedMax, 0.01,
                                    kGuiSlider, true, "dB", 3,
                                    unlimited ? Parameter::CurveDecibel : Parameter::CurveAmplitudeCube);
    if (unlimited) {
        // The control spans up to +15 dB; higher factors stay reachable by typing.
        amplitude->setUserMax(kUnlimitedRangeMax);
        amplitude->setDefaultUserRange(0.0, kUnlimitedRangeMax);
    }
    addParameter(amplitude);

    capabilityFlags |= FlagStepByStep;
}

void Gain::applyRampLength()
{
    ramp_.setLength(ParameterRamp::lengthFor(dspInfo ? dspInfo->sampleRate : 0.0), true);
}

void Gain::initialize()
{
    applyRampLength();
}

void Gain::dspInfoChanged()
{
    applyRampLength();
}

void Gain::parameterChanged(int32_t id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id != 0 && id != AllParameters)
        return;
    double amplitude = 0.0;
    if (Parameter* a = getParameter(0); a && a->getValue(amplitude))
        ramp_.setTarget(amplitude);
}

void Gain::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const Sample* x0 = sampleInPtr[0];
    const Sample* x1 = sampleInPtr[1];
    Sample* y0 = sampleOut[0];
    Sample* y1 = sampleOut[1];

    const ParameterRamp::Block b = ramp_.nextBlock(n);
    double g = b.start;
    for (uint32_t i = 0; i < b.count; ++i) {
        y0[i] = static_cast<Sample>(g * x0[i]);
        y1[i] = static_cast<Sample>(g * x1[i]);
        g += b.step;
    }
    const double rest = b.rest;
    for (uint32_t i = b.count; i < n; ++i) {
        y0[i] = static_cast<Sample>(rest * x0[i]);
        y1[i] = static_cast<Sample>(rest * x1[i]);
    }
}

void Gain::processSample()
{
    const double g = ramp_.nextSample();
    sampleOutStep[0] = static_cast<Sample>(g * sampleInStep[0]);
    sampleOutStep[1] = static_cast<Sample>(g * sampleInStep[1]);
}

} // namespace tarvik
