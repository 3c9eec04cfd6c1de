#include "modules/audio/mixing/Gain.h"

#include "model/context/DSPInfo.h"
#include "model/dsp/WideLoops.h"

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

namespace gain_loops {

// One factor over a block; y may be x. The pair's left output is written
// whole before the right input is read, which gives the interleaved loop's
// samples whichever of the blocks are the same.
NODLET_FORM_BODY void scalePair(Sample* y0, Sample* y1, const Sample* x0, const Sample* x1, double g,
                                uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        y0[i] = static_cast<Sample>(g * x0[i]);
    for (uint32_t i = 0; i < n; ++i)
        y1[i] = static_cast<Sample>(g * x1[i]);
}

void scalePairPortable(Sample* y0, Sample* y1, const Sample* x0, const Sample* x1, double g, uint32_t n)
{
    scalePair(y0, y1, x0, x1, g, n);
}

NODLET_AVX2_FORM void scalePairAVX2(Sample* y0, Sample* y1, const Sample* x0, const Sample* x1, double g,
                                    uint32_t n)
{
    scalePair(y0, y1, x0, x1, g, n);
}

} // namespace gain_loops

void Gain::process()
{
    const DSPInfo* settings = getDSPInfo();
    const uint32_t n = settings ? settings->bufferSize : 0;
    const Sample* x0 = in(Left);
    const Sample* x1 = in(Right);
    Sample* y0 = out(Left);
    Sample* y1 = out(Right);

    // A steady factor: the whole block in the settings' form.
    if (!ramp_.isRamping()) {
        const double g = ramp_.current();
        if (settings && settings->useAVX2Forms)
            gain_loops::scalePairAVX2(y0, y1, x0, x1, g, n);
        else
            gain_loops::scalePairPortable(y0, y1, x0, x1, g, n);
        return;
    }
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
