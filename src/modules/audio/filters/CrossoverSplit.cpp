/*
 * Runs half the input through two paths and forms the bands from their sum and difference. The
 * first-order type needs one coefficient, refreshed every eight samples in a block; the
 * fifth-order type keeps a cached set, recomputed when the frequency differs from the last one.
 * Block and step calls share the states, so either can continue where the other stopped.
 */
#include "modules/audio/filters/CrossoverSplit.h"
#include "modules/audio/common/ModuleMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik {

namespace {
// Twice the golden ratio: the coefficient of the fifth-order Butterworth
// polynomial's sections.
constexpr double kK = 3.23606797749979;

} // namespace

void CrossoverSplit::setSampleRate(double sampleRate)
{
    // A rate of 0 or less keeps the previous period and limit, yet the states are still cleared
    // below.
    if (sampleRate > 0.0) {
        period_ = 1.0 / sampleRate;
        nyquist_ = 0.5 * sampleRate;
    }
    coefficient_ = firstOrderCoefficient(0.5);
    reset();
}

void CrossoverSplit::reset()
{
    apOut_ = apIn_ = 0;
    fifthValid_ = false;
    lastFrequency_ = 0.0;
    h1_ = h2_ = h3_ = 0;
    y21_ = y22_ = 0;
    y31_ = y32_ = y33_ = 0;
}

double CrossoverSplit::firstOrderCoefficient(double f) const
{
    if (f >= nyquist_)
        f = nyquist_ - 1.0;
    // u is the frequency as a share of half the sample rate: 11025 Hz at 44100 gives 0.5, which
    // becomes 0 after the shift and so a coefficient of 0. The negated test also sends a value
    // that is not a number to 0.
    double u = 2.0 * f * period_;
    if (!(u > 0.0))
        u = 0.0;
    else if (u > 1.0)
        u = 1.0;
    u -= 0.5;
    // Series of tan(pi u / 2) to the fifth power.
    return u * (1.570796327 + u * u * (1.291928198 + u * u * 1.275082032));
}

inline void CrossoverSplit::firstOrder(double h, Sample& low, Sample& high)
{
    // The callers pass h as half the input, so low + high = 2h restores the input whatever the
    // coefficient is.
    const double a = coefficient_ * (h - apOut_) + apIn_;
    apOut_ = static_cast<Sample>(a);
    apIn_ = static_cast<Sample>(h);
    low = static_cast<Sample>(a + h);
    high = static_cast<Sample>(h - a);
}

void CrossoverSplit::updateFifthOrder(double f)
{
    // Not a number compares unequal to itself: it would recompute (and
    // clear the paths) every sample, so it counts as the lowest frequency.
    if (std::isnan(f))
        f = 0.0;
    // The tangent and the divisions are skipped while the frequency stands still; reset clears
    // fifthValid_ to force a new computation.
    if (fifthValid_ && f == lastFrequency_)
        return;
    lastFrequency_ = f;
    fifthValid_ = true;
    double fc = f < 0.25 ? 0.25 : f;
    if (fc >= nyquist_)
        fc = nyquist_ - 1.0;
    // At a quarter of the sample rate t is 1, so b1_, a1_ and a3_ come out at about 0.
    const double t = std::tan(std::numbers::pi * fc * period_);
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double d3 = 2.0 * t2 + kK * t + 2.0;
    b1_ = (4.0 * t2 - 4.0) / d3;
    b2_ = (2.0 * t2 - kK * t + 2.0) / d3;
    const double d5 = 2.0 * t3 + kK * t2 + kK * t + 2.0;
    a1_ = (6.0 * t3 + kK * t2 - kK * t - 6.0) / d5;
    a2_ = (6.0 * t3 - kK * t2 - kK * t + 6.0) / d5;
    a3_ = (2.0 * t3 - kK * t2 + kK * t - 2.0) / d5;
    h1_ = h2_ = h3_ = 0;
    y21_ = y22_ = 0;
    y31_ = y32_ = y33_ = 0;
    ++fifthUpdates_;
}

inline void CrossoverSplit::fifthOrder(double h, Sample& low, Sample& high)
{
    // Both sections read the same input history h1_ to h3_, so both outputs must be computed
    // before it shifts.
    const double y2 = b2_ * h + b1_ * h1_ + h2_ - b1_ * y21_ - b2_ * y22_;
    const double y3 = a3_ * h + a2_ * h1_ + a1_ * h2_ + h3_ - a1_ * y31_ - a2_ * y32_ - a3_ * y33_;
    h3_ = h2_;
    h2_ = h1_;
    h1_ = static_cast<Sample>(h);
    y22_ = y21_;
    y21_ = static_cast<Sample>(y2);
    y33_ = y32_;
    y32_ = y31_;
    y31_ = static_cast<Sample>(y3);
    low = static_cast<Sample>(y2 + y3);
    high = static_cast<Sample>(y3 - y2);
}

void CrossoverSplit::process(const Sample* x, const Sample* f, Sample* low, Sample* high,
                             uint32_t count)
{
    if (count == 0)
        return;
    if (type_ == 0) {
        for (uint32_t start = 0; start < count; start += 8) {
            // Each group compares with the first frequency of the group before. The first group
            // computes regardless, since nothing before it in this block can be compared.
            if (start == 0 || f[start] != f[start - 8])
                coefficient_ = firstOrderCoefficient(f[start]);
            const uint32_t end = std::min(count, start + 8);
            for (uint32_t i = start; i < end; ++i)
                firstOrder(0.5 * ModuleMath::finiteOrZero(x[i]), low[i], high[i]);
        }
    } else if (type_ == 1) {
        updateFifthOrder(f[0]);
        for (uint32_t i = 0; i < count; ++i)
            fifthOrder(0.5 * ModuleMath::finiteOrZero(x[i]), low[i], high[i]);
    }
}

void CrossoverSplit::step(Sample x, Sample f, Sample& low, Sample& high)
{
    if (type_ == 0) {
        coefficient_ = firstOrderCoefficient(f);
        firstOrder(0.5 * ModuleMath::finiteOrZero(x), low, high);
    } else if (type_ == 1) {
        updateFifthOrder(f);
        fifthOrder(0.5 * ModuleMath::finiteOrZero(x), low, high);
    }
}

} // namespace tarvik
