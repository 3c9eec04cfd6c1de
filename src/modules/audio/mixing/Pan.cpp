/*
 * Steers one mono input to two outputs through a pair of gains held in a shared glide. A change of
 * the angle only hands the glide new targets. The block and step paths then advance it and
 * multiply the input with the gains it has reached. Both lifecycle hooks do no more than refit the
 * glide's length to the sample rate.
 */
#include "modules/audio/mixing/Pan.h"

#include "model/context/DSPInfo.h"
#include "util/StringTools.h"

#include <cmath>

namespace tarvik {

Pan::Pan()
{
    declare(kTypeId, "Pan").addFlags(FlagStepByStep);
    pins(SignalSample, 1, 2);
    param(Position, "Pan").range(0, kHalfPi).value(kQuarterPi).step(0.01).decimals(3)
        .onChange([this] {
            const double v = param(Position).value();
            const double targets[2] = {std::cos(v), std::sin(v)};
            glide_.setTargets(targets);
        });
}

void Pan::initialize()
{
    // Without DSP info the length is worked out for 44.1 kHz.
    glide_.setLength(GainGlide<2>::lengthFor(getDSPInfo() ? dsp().sampleRate : 44100.0));
}

void Pan::dspInfoChanged()
{
    initialize();
}

void Pan::process()
{
    const uint32_t n = blockSize();
    const Sample* x = in(Signal);
    Sample* left = out(Left);
    Sample* right = out(Right);
    // The first k samples still glide and need a gain step each; the rest run on fixed gains.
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
    const double x = stepIn(Signal);
    stepOut(Left) = static_cast<Sample>(x * g[0]);
    stepOut(Right) = static_cast<Sample>(x * g[1]);
}

void Pan::formatValue(Parameter* parameter, std::string& out)
{
    if (!parameter || parameter->getId() != Position) {
        DeclaredNodlet::formatValue(parameter, out);
        return;
    }
    double v = 0.0;
    parameter->getValue(v);
    // The compares are exact, so an angle merely near the centre shows as a number: v = 0.3927
    // gives (0.25 - 0.5) * 2, about -0.5.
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
