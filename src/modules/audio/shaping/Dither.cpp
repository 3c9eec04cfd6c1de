/*
 * Requantises samples to a grid of 2^(1 - bits), by plain flooring or with dither and error
 * feedback. process and processSample share tick, which carries the last random values and the
 * last two errors from sample to sample, so samples must pass through it in order. process reads
 * the settings once per block, processSample at each step.
 */
#include "modules/audio/shaping/Dither.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tarvik {

namespace {

// The factor is 1 / (2^31 - 1), so draws from 0 to 2147483647 land in 0 to 1.
Sample uniform(int32_t draw)
{
    return static_cast<Sample>(static_cast<float>(draw * 4.656612875245797e-10));
}

// floor(x) as a whole number; NaN gives 0 and the range is kept well inside
// 64 bits, so no input can make the conversion undefined.
int64_t floorToInt(Sample x)
{
    if (std::isnan(x))
        return 0;
    const double limit = 4611686018427387904.0;  // 2^62
    const double f = std::floor(static_cast<double>(x));
    return static_cast<int64_t>(std::clamp(f, -limit, limit));
}

} // namespace

Dither::Dither() : Dither(std::rand()) {}

Dither::Dither(int32_t firstDraw)
    : r_(uniform(firstDraw)), random_(std::make_unique<UniformRandom>(static_cast<unsigned>(firstDraw)))
{
    declare(kTypeId, "Dither").addFlags(FlagStepByStep);
    pins(SignalSample, 1, 1);
    static constexpr int kExponents[kDepthCount] = {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23};
    for (int k = 0; k < kDepthCount; ++k)
        steps_[k] = static_cast<Sample>(std::ldexp(1.0, -kExponents[k]));

    param(FinalBitDepth, "Final Bit Depth")
        .choices({"1 bit", "2 bits", "4 bits", "6 bits", "8 bits", "10 bits", "12 bits", "14 bits", "16 bits",
                  "18 bits", "20 bits", "22 bits", "24 bits"})
        .value(12);
    param(NoiseShaping, "Noise Shaping").range(0, 1).value(0.5).step(0.01).decimals(3);
    boolParam(NoDither, "No Dither (truncate only)");
}

Dither::Settings Dither::settings() const
{
    Settings s;
    s.choice = std::clamp(param(FinalBitDepth).choice(), 0, kDepthCount - 1);
    s.bits = s.choice == 0 ? 1 : 2 * s.choice;
    s.shaping = param(NoiseShaping).value();
    s.truncate = param(NoDither).flag();
    return s;
}

Sample Dither::tick(Sample x, const Settings& s)
{
    const Sample step = steps_[s.choice];
    const Sample scale = static_cast<Sample>(std::ldexp(1.0, s.bits - 1));
    // scale is 1 / step. At 4 bits they are 8 and 0.125: 0.3 gives floor(2.4) = 2 and so 0.25,
    // -0.3 gives floor(-2.4) = -3 and so -0.375. This path leaves the random values and errors
    // untouched.
    if (s.truncate)
        return static_cast<Sample>(floorToInt(scale * x)) * step;

    rPrevious_ = r_;
    r_ = uniform(random_->next());
    const Sample v = x + static_cast<Sample>((2.0 * e1_ - e2_) * s.shaping);
    // The difference of two successive uniform values gives the triangular dither, in units of one
    // step; the added 0.5 turns the floor into rounding.
    const int64_t q = floorToInt(((r_ - rPrevious_ + Sample(0.5)) * step + v) * scale);
    const Sample quantised = static_cast<Sample>(q) * step;
    e2_ = e1_;
    // Taken before the output is clipped, so the clipping itself does not enter the feedback.
    e1_ = v - quantised;
    // A NaN input must not stay in the error feedback.
    if (!std::isfinite(e1_))
        e1_ = 0;
    return std::clamp(quantised, Sample(-1), Sample(1));
}

void Dither::process()
{
    const Settings s = settings();
    const Sample* x = in(Signal);
    Sample* y = out(Signal);
    const uint32_t n = blockSize();
    for (uint32_t i = 0; i < n; ++i)
        y[i] = tick(x[i], s);
}

void Dither::processSample()
{
    stepOut(Signal) = tick(stepIn(Signal), settings());
}

} // namespace tarvik
