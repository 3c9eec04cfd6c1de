/*
 * Folds each sample back at a lower and an upper threshold, in at most eight passes, then
 * optionally rescales it. Blocks and steps both use fold with thresholds read for each sample, and
 * nothing is carried between samples.
 */
#include "modules/math/WaveFolder.h"

namespace tarvik {

WaveFolder::WaveFolder()
{
    declare(kTypeId, "WaveFolder").removeFlags(FlagRandomize).addFlags(FlagStepByStep);
    pins(SignalSample, {"Sample Input", "Folding Threshold Minimum", "Folding Threshold Maximum"}, {""});
    boolParam(Rescale, "Rescale output").value(1);
}

double WaveFolder::fold(double x, double lo, double hi, bool rescale)
{
    if (lo == 0.0 && hi == 0.0)
        return 0.0;
    double c = x;
    for (int pass = 1; pass <= 8; ++pass) {
        if (c < lo)
            c = 2.0 * lo - c;
        if (c > hi)
            c = 2.0 * hi - c;
        // Bounds the loop when reflections do not settle: the value becomes the threshold chosen
        // by its sign, and 0 stays 0.
        if (pass == 8) {
            if (c < 0.0)
                c = lo;
            else if (c > 0.0)
                c = hi;
            break;
        }
        if (lo <= c && c <= hi)
            break;
    }
    if (rescale) {
        // Each sign is scaled by its own threshold: with lo = -0.5, -0.25 becomes -0.5. A zero
        // threshold is skipped to avoid dividing by it.
        if (lo != 0.0 && c < 0.0)
            c = c * (-1.0 / lo);
        if (hi != 0.0 && c > 0.0)
            c = c * (1.0 / hi);
    }
    return c;
}

void WaveFolder::process()
{
    const bool rescale = param(Rescale).flag();
    const uint32_t n = blockSize();
    const Sample* x = in(Input);
    const Sample* lo = in(Minimum);
    const Sample* hi = in(Maximum);
    Sample* y = out(Output);
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(fold(x[i], lo[i], hi[i], rescale));
}

void WaveFolder::processSample()
{
    stepOut(Output) = static_cast<Sample>(fold(stepIn(Input), stepIn(Minimum), stepIn(Maximum), param(Rescale).flag()));
}

} // namespace tarvik
