/*
 * Turns a fader angle and a curve choice into two ramped gains, then mixes two stereo pairs into
 * one or spreads one over two. A parameter change only sets new targets on gainA_ and gainB_;
 * process and processSample advance those ramps and apply the gains they return. Both paths share
 * the ramps, so a sample must go through just one of them.
 */
#include "modules/audio/crossfade/CrossFader.h"

#include "model/context/DSPInfo.h"
#include "modules/audio/crossfade/CrossfadeCurves.h"
#include "util/StringTools.h"

namespace tarvik {

CrossFader::CrossFader() : CrossFader(kTypeId, "CrossFader", false) {}

CrossFader::CrossFader(const char* typeId, const char* display, bool fanOut) : fanOut_(fanOut)
{
    declare(typeId, display).addFlags(FlagStepByStep);
    if (fanOut)
        pins(SignalSample, 2, 4);
    else
        pins(SignalSample, 4, 2);
    param(Fader, "Fader")
        .range(0.0, CrossfadeCurves::kHalfPi)
        .value(CrossfadeCurves::kQuarterPi)
        .step(0.01)
        .decimals(3);
    param(CrossfadeType, "Crossfade Type").choices(CrossfadeCurves::typeNames());
    onChange({Fader, CrossfadeType}, [this] {
        double a = 0.0;
        double b = 0.0;
        // Dividing by pi/2 maps the angle to 0..1: the default pi/4 gives 0.5, which Linear/Linear
        // turns into gains 0.5 and 0.5. The upper end gives exactly 1.0, the value at which the
        // Cos/Sin curve returns a true zero.
        CrossfadeCurves::gains(param(CrossfadeType).choice(), param(Fader).value() / CrossfadeCurves::kHalfPi, a, b);
        gainA_.setTarget(a);
        gainB_.setTarget(b);
    });
}

void CrossFader::initialize()
{
    const uint32_t length = ParameterRamp::lengthFor(dsp().sampleRate);
    gainA_.setLength(length, true);
    gainB_.setLength(length, true);
    gainA_.jumpTo(0.0);
    gainB_.jumpTo(0.0);
}

void CrossFader::dspInfoChanged()
{
    // Only the ramp length is recomputed for the new rate; no jump to 0 is made, unlike in
    // initialize.
    const uint32_t length = ParameterRamp::lengthFor(dsp().sampleRate);
    gainA_.setLength(length, true);
    gainB_.setLength(length, true);
}

void CrossFader::formatValue(Parameter* p, std::string& out)
{
    if (!p || p->getId() != Fader) {
        DeclaredNodlet::formatValue(p, out);
        return;
    }
    double theta = 0.0;
    p->getValue(theta);
    // The comparisons are exact, so an angle of 0.79 is not "Both Signals" but falls through to
    // about 0.006. An angle of pi/8 gives (0.25 - 0.5) * 2 = -0.5.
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
        const double l = in(FirstL)[k];
        const double r = in(FirstR)[k];
        out(FirstL)[k] = static_cast<Sample>(a * l);
        out(FirstR)[k] = static_cast<Sample>(a * r);
        out(SecondL)[k] = static_cast<Sample>(b * l);
        out(SecondR)[k] = static_cast<Sample>(b * r);
    } else {
        out(FirstL)[k] = static_cast<Sample>(a * in(FirstL)[k] + b * in(SecondL)[k]);
        out(FirstR)[k] = static_cast<Sample>(a * in(FirstR)[k] + b * in(SecondR)[k]);
    }
}

void CrossFader::process()
{
    const uint32_t n = blockSize();
    const ParameterRamp::Block ra = gainA_.nextBlock(n);
    const ParameterRamp::Block rb = gainB_.nextBlock(n);
    double a = ra.start;
    double b = rb.start;
    for (uint32_t k = 0; k < n; ++k) {
        // Past the end of a ramp, rest replaces the running value, which is still stepped but no
        // longer used. With count 3, samples 0 to 2 use start, start + step and start + 2 * step,
        // and sample 3 onward uses rest.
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
        const double l = stepIn(FirstL);
        const double r = stepIn(FirstR);
        stepOut(FirstL) = static_cast<Sample>(a * l);
        stepOut(FirstR) = static_cast<Sample>(a * r);
        stepOut(SecondL) = static_cast<Sample>(b * l);
        stepOut(SecondR) = static_cast<Sample>(b * r);
    } else {
        stepOut(FirstL) = static_cast<Sample>(a * stepIn(FirstL) + b * stepIn(SecondL));
        stepOut(FirstR) = static_cast<Sample>(a * stepIn(FirstR) + b * stepIn(SecondR));
    }
}

} // namespace tarvik
