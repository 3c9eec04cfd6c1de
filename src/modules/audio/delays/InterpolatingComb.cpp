/*
 * Computes a feedback comb one sample at a time, with process just looping over step. The feedback
 * tap uses the whole part of the delay; its sum with the input is low-passed and stored, and the
 * output is then interpolated from the ring at the fractional delay. The write position moves
 * downward, so larger offsets are older samples.
 */
#include "modules/audio/delays/InterpolatingComb.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {
constexpr uint32_t kMask = InterpolatingComb::kCapacity - 1;
static_assert((InterpolatingComb::kCapacity & kMask) == 0, "capacity is a power of two");
} // namespace

InterpolatingComb::InterpolatingComb() : ring_(kCapacity, Sample(0)) {}

void InterpolatingComb::setSampleRate(double sampleRate)
{
    // A rate of zero or less keeps the previous period and Nyquist frequency, avoiding a division
    // by zero.
    if (sampleRate > 0.0) {
        period_ = 1.0 / sampleRate;
        nyquist_ = 0.5 * sampleRate;
    }
}

void InterpolatingComb::clear()
{
    std::fill(ring_.begin(), ring_.end(), Sample(0));
    write_ = kCapacity - 1;
}

Sample InterpolatingComb::step(Sample xin, Sample din, Sample fin)
{
    const double x = std::isfinite(xin) ? xin : 0.0;
    double delay = din;
    if (std::isnan(delay))
        delay = lastDelay_;
    // At least one sample for both taps: below that the feedback tap would
    // read the slot about to be written.
    delay = std::clamp(delay, 1.0, kMaxDelay);
    lastDelay_ = delay;

    const uint32_t k = static_cast<uint32_t>(delay);
    const double u = delay - k;
    const uint32_t p = write_;

    const double v = feedback_ * ring_[(p + k) & kMask] + x;

    double cutoff = fin;
    if (!(cutoff > 0.0) || cutoff > nyquist_)
        cutoff = nyquist_;
    // At 44100 Hz a cutoff of 11025 gives h = 0.5 and g = 0.25, so s is 0.75 v plus 0.25 of the
    // old state. At Nyquist g is 0 and v passes unchanged.
    const double h = 1.0 - 2.0 * cutoff * period_;
    const double g = h * h;
    const double s = (1.0 - g) * v + g * dampState_;
    dampState_ = static_cast<Sample>(s);

    const uint32_t q = p + k;
    // Has to precede the output taps: at a delay of 1, the newest tap a is this very slot.
    ring_[p] = dampState_;
    write_ = (p - 1) & kMask;

    const double a = ring_[(q - 1) & kMask];
    const double b = ring_[q & kMask];
    const double c = ring_[(q + 1) & kMask];
    const double e = ring_[(q + 2) & kMask];
    // Gives b at u = 0 and c at u = 1, the samples k and k + 1 steps back.
    const double y = (((a - 2.5 * b + 2.0 * c - 0.5 * e) + (0.5 * (e - a) + 1.5 * (b - c)) * u) * u
                      + 0.5 * (c - a)) * u + b;
    return static_cast<Sample>(y);
}

void InterpolatingComb::process(const Sample* x, const Sample* d, const Sample* f, Sample* y,
                                uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        y[i] = step(x[i], d[i], f[i]);
}

} // namespace tarvik
