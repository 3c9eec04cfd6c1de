#include "modules/audio/mixing/Gain.h"

#include "model/context/DSPInfo.h"

namespace tarvik {

Gain::Gain(bool unlimited) : unlimited_(unlimited)
{
    // process() writes both outputs whole: a walk may lend it its blocks.
    declare(typeIdFor(kTypeIds, unlimited), unlimited ? "Gain Unltd" : "Gain")
        .addFlags(FlagStepByStep)
        .writesWholeBlocks();
    pins(SignalSample, 2, 2);
    // The unlimited control spans up to +15 dB; higher factors stay
    // reachable by typing.
    const double controlMax = unlimited ? kUnlimitedRangeMax : kLimitedMax;
    param(Amplitude, "Amplitude")
        .range(0, unlimited ? kUnlimitedMax : kLimitedMax)
        .value(1)
        .step(0.01)
        .unit("dB")
        .decimals(3)
        .curve(unlimited ? Parameter::CurveDecibel : Parameter::CurveAmplitudeCube)
        .control(Control::Slider)
        .userRange(0, controlMax)
        .defaultUserRange(0, controlMax)
        .onChange([this] { ramp_.setTarget(param(Amplitude).value()); });
}

void Gain::applyRampLength()
{
    ramp_.setLength(ParameterRamp::lengthFor(getDSPInfo() ? dsp().sampleRate : 0.0), true);
}

void Gain::initialize()
{
    applyRampLength();
}

void Gain::dspInfoChanged()
{
    applyRampLength();
}

void Gain::process()
{
    const uint32_t n = blockSize();
    const Sample* x0 = in(Left);
    const Sample* x1 = in(Right);
    Sample* y0 = out(Left);
    Sample* y1 = out(Right);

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
    stepOut(Left) = static_cast<Sample>(g * stepIn(Left));
    stepOut(Right) = static_cast<Sample>(g * stepIn(Right));
}

} // namespace tarvik
