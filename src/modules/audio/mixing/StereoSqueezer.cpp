/*
 * Blends each channel with its neighbour through two mirrored gains. The block and step paths do
 * the same arithmetic and keep nothing between calls, so a new width applies in full from the next
 * block or step.
 */
#include "modules/audio/mixing/StereoSqueezer.h"


namespace tarvik {

StereoSqueezer::StereoSqueezer()
{
    declare(kTypeId, "Stereo Squeezer").addFlags(FlagStepByStep);
    pins(SignalSample, 2, 2);
    param(Width, "Width").range(0, 1).value(1).step(0.01).decimals(3);
}

void StereoSqueezer::process()
{
    const uint32_t n = blockSize();
    const double w = param(Width).value();
    // d + o is 1 at every width, so a signal equal on both sides keeps its level. With w = 0.5 the
    // gains are 0.75 and 0.25.
    const double d = w * 0.5 + 0.5;
    const double o = (1.0 - w) * 0.5;
    const Sample* l = in(Left);
    const Sample* r = in(Right);
    Sample* outL = out(Left);
    Sample* outR = out(Right);
    for (uint32_t i = 0; i < n; ++i) {
        const double li = l[i];
        const double ri = r[i];
        outL[i] = static_cast<Sample>(o * ri + d * li);
        outR[i] = static_cast<Sample>(d * ri + o * li);
    }
}

void StereoSqueezer::processSample()
{
    const double w = param(Width).value();
    const double d = w * 0.5 + 0.5;
    const double o = (1.0 - w) * 0.5;
    const double li = stepIn(Left);
    const double ri = stepIn(Right);
    stepOut(Left) = static_cast<Sample>(o * ri + d * li);
    stepOut(Right) = static_cast<Sample>(d * ri + o * li);
}

} // namespace tarvik
