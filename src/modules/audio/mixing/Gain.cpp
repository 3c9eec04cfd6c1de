#include "modules/audio/mixing/Gain.h"

#include "model/context/DSPInfo.h"
#include "model/dsp/WideLoops.h"

#include <algorithm>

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
    ramp_.prepareFade(param(Amplitude).value());
}

void Gain::postLoad()
{
    DeclaredNodlet::postLoad();
    // Built back with the value it was saved with: its fade-in goes there.
    ramp_.prepareFade(param(Amplitude).value());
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

// A gain per sample over a block; y may be x, as in scalePair.
NODLET_FORM_BODY void rampPair(Sample* y0, Sample* y1, const Sample* x0, const Sample* x1, const double* g,
                               uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        y0[i] = static_cast<Sample>(g[i] * x0[i]);
    for (uint32_t i = 0; i < n; ++i)
        y1[i] = static_cast<Sample>(g[i] * x1[i]);
}

void rampPairPortable(Sample* y0, Sample* y1, const Sample* x0, const Sample* x1, const double* g, uint32_t n)
{
    rampPair(y0, y1, x0, x1, g, n);
}

NODLET_AVX2_FORM void rampPairAVX2(Sample* y0, Sample* y1, const Sample* x0, const Sample* x1, const double* g,
                                   uint32_t n)
{
    rampPair(y0, y1, x0, x1, g, n);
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

    const bool wide = settings && settings->useAVX2Forms;
    // A steady factor: the whole block in the settings' form.
    if (!ramp_.isRamping()) {
        const double g = ramp_.current();
        if (wide)
            gain_loops::scalePairAVX2(y0, y1, x0, x1, g, n);
        else
            gain_loops::scalePairPortable(y0, y1, x0, x1, g, n);
        return;
    }
    processRamp(y0, y1, x0, x1, n, wide);
}

void Gain::processRamp(Sample* y0, Sample* y1, const Sample* x0, const Sample* x1, uint32_t n, bool wide)
{
    // The ramp's gains as the ramp hands them out (a new module's fade-in
    // from the fade all of them share), else as it adds them up, then the
    // samples in the settings' form: no additions of its own.
    alignas(64) double gains[kRampChunk];
    const ParameterRamp::Block b = ramp_.nextBlock(n, gains, kRampChunk);
    double g = b.start;
    for (uint32_t at = 0; at < b.count; at += kRampChunk) {
        const uint32_t m = std::min(b.count - at, kRampChunk);
        const double* ramp = b.gains ? b.gains + at : gains;
        if (!b.gains)
            g = ParameterRamp::run(g, b.step, m, gains);
        if (wide)
            gain_loops::rampPairAVX2(y0 + at, y1 + at, x0 + at, x1 + at, ramp, m);
        else
            gain_loops::rampPairPortable(y0 + at, y1 + at, x0 + at, x1 + at, ramp, m);
    }
    const uint32_t k = b.count;
    if (wide)
        gain_loops::scalePairAVX2(y0 + k, y1 + k, x0 + k, x1 + k, b.rest, n - k);
    else
        gain_loops::scalePairPortable(y0 + k, y1 + k, x0 + k, x1 + k, b.rest, n - k);
}

void Gain::processSample()
{
    const double g = ramp_.nextSample();
    stepOut(Left) = static_cast<Sample>(g * stepIn(Left));
    stepOut(Right) = static_cast<Sample>(g * stepIn(Right));
}

} // namespace tarvik
