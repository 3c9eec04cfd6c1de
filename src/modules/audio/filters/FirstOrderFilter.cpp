#include "modules/audio/filters/FirstOrderFilter.h"

#include "model/dsp/WideLoops.h"
#include "modules/audio/common/ModuleMath.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace tarvik {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kHalfPi = 0.5 * std::numbers::pi;

// Every sample of the block the same bits as the first (a constant
// frequency), in one sweep with no early exit.
NODLET_WIDE_LOOP bool holdsOneValue(const Sample* f, uint32_t count)
{
    using Bits = std::conditional_t<sizeof(Sample) == 8, uint64_t, uint32_t>;
    Bits first;
    std::memcpy(&first, f, sizeof first);
    Bits differs = 0;
    for (uint32_t i = 1; i < count; ++i) {
        Bits v;
        std::memcpy(&v, f + i, sizeof v);
        differs |= v ^ first;
    }
    return differs == 0;
}

template <bool Guarded>
inline Sample input(Sample x)
{
    if constexpr (Guarded)
        return ModuleMath::finiteOrZero(x);
    else
        return x;
}
} // namespace

void FirstOrderFilter::setSampleRate(double sampleRate)
{
    if (sampleRate > 0.0) {
        sampleRate_ = sampleRate;
        period_ = 1.0 / sampleRate;
    }
}

void FirstOrderFilter::setKind(int32_t kind)
{
    kind_ = kind;
    reset();
}

void FirstOrderFilter::reset()
{
    sy_ = 0;
    sx_ = 0;
}

double FirstOrderFilter::clampFrequency(double f) const
{
    if (!(f > 0.0))
        return 0.0;
    const double nyquist = 0.5 * sampleRate_;
    return f > nyquist ? nyquist : f;
}

Sample FirstOrderFilter::run(int32_t kind, Sample xin, double fin, bool stepwise, bool& haveA, double& lastF,
                             double& a)
{
    const double x = ModuleMath::finiteOrZero(xin);
    const double f = clampFrequency(fin);
    double sy = sy_;
    double sx = sx_;
    double y = 0.0;
    switch (kind) {
    case 0:
    case 1: {
        const double c = std::exp(-kTwoPi * f * period_);
        sy = (1.0 - c) * x + c * sy;
        y = kind == 0 ? x - sy : sy;
        break;
    }
    case 2: {
        double fz = f;
        if (fz > 0.25 * sampleRate_)
            fz = 0.25 * sampleRate_ - 0.001;
        const double k = 2.0 * std::cos(kTwoPi * fz * period_) + 1.0;
        const double b = k - std::sqrt(k * k - 1.0);
        y = x / (1.0 + b) - b * sx / (1.0 + b);
        sx = x;
        break;
    }
    case 3: {
        double w;
        if (stepwise) {
            w = kTwoPi * f * period_;
            if (!(w > kHalfPi))
                w = kHalfPi + 0.001;
            if (w >= std::numbers::pi)
                w = std::numbers::pi - 0.001;
        } else {
            // The frequency is already at most half the rate, which keeps
            // the square root below real.
            const double fz = f < 0.25 * sampleRate_ ? 0.25 * sampleRate_ + 0.001 : f;
            w = kTwoPi * fz * period_;
        }
        const double k = 1.0 - 2.0 * std::cos(w);
        const double b = k - std::sqrt(k * k - 1.0);
        y = b * sx / (1.0 + b) + x / (1.0 + b);
        sx = x;
        break;
    }
    case 4: {
        if (stepwise || !haveA || f != lastF) {
            const double t = std::tan(std::numbers::pi * f * period_);
            a = (1.0 - t) / (1.0 + t);
            lastF = f;
            haveA = true;
            ++coefficientCount_;
        }
        sy = (x - sx) * 0.5 * (1.0 + a) + a * sy;
        y = sy;
        sx = x;
        break;
    }
    case 5: {
        const double t = std::tan(std::numbers::pi * f * period_);
        const double c = (1.0 - t) / (1.0 + t);
        sy = (x + sx) * 0.5 * (1.0 - c) + c * sy;
        y = sy;
        sx = x;
        break;
    }
    default:
        return 0;
    }
    sy_ = static_cast<Sample>(sy);
    sx_ = static_cast<Sample>(sx);
    return static_cast<Sample>(y);
}

// Calls coefficient(fc) whenever the limited frequency differs from the one
// before (always for the first sample), then kernel(from, to) for each run of
// samples whose frequency input holds one value. A constant input is one run.
template <class Coefficient, class Kernel>
inline void FirstOrderFilter::spans(const Sample* f, uint32_t count, Coefficient&& coefficient, Kernel&& kernel)
{
    // The common case, a constant input, in one sweep.
    if (holdsOneValue(f, count)) {
        coefficient(clampFrequency(f[0]));
        kernel(0, count);
        return;
    }
    double fc = 0.0;
    bool have = false;
    uint32_t i = 0;
    while (i < count) {
        const Sample raw = f[i];
        uint32_t end = i + 1;
        while (end < count && f[end] == raw)
            ++end;
        const double next = clampFrequency(raw);
        if (!have || next != fc) {
            have = true;
            fc = next;
            coefficient(fc);
        }
        kernel(i, end);
        i = end;
    }
}

// Block form: the kind is read once per block and each kind runs its own
// loop; a coefficient is recomputed only when the frequency input moves
// (once per block for a constant input), with the same arithmetic as the
// per-sample form, so the samples are the same. Within a run of one
// frequency the loop carries nothing but the filter state.
//
// The kinds with an output state (0, 1, 4, 5) first take the signal as it
// is: a sample that is not finite leaves that state not finite for good
// (any arithmetic with it is), so such a block is run again from its start
// with those samples as 0, which is what the guarded loop gives anyway.
// Processing in place always takes the guarded loop.
void FirstOrderFilter::process(const Sample* x, const Sample* f, Sample* y, uint32_t count)
{
    const int32_t kind = kind_;
    if (kind < 0 || kind >= kKindCount || count == 0)
        return;
    Sample sy = sy_;
    Sample sx = sx_;
    // In place (y == x) a second run would read its own output.
    if (kind == 2 || kind == 3 || x == y) {
        blockLoop<true>(kind, x, f, y, count, sy, sx);
    } else {
        blockLoop<false>(kind, x, f, y, count, sy, sx);
        if (!std::isfinite(sy)) {
            sy = sy_;
            sx = sx_;
            blockLoop<true>(kind, x, f, y, count, sy, sx);
        }
    }
    sy_ = sy;
    sx_ = sx;
}

template <bool Guarded>
void FirstOrderFilter::blockLoop(int32_t kind, const Sample* x, const Sample* f, Sample* y, uint32_t count,
                                 Sample& syState, Sample& sxState)
{
    if (kind == 0 || kind == 1)
        onePoleLoop<Guarded>(kind, x, f, y, count, syState);
    else if (kind == 2 || kind == 3)
        oneZeroLoop<Guarded>(kind, x, f, y, count, sxState);
    else
        bilinearLoop<Guarded>(kind, x, f, y, count, syState, sxState);
}

// Each kind's loop works on local copies of the states, so they stay in
// registers (a store to y could otherwise be a store to them).
template <bool Guarded>
void FirstOrderFilter::onePoleLoop(int32_t kind, const Sample* x, const Sample* f, Sample* y, uint32_t count,
                                   Sample& syState)
{
    Sample sy = syState;
    const double period = period_;
    double c = 0.0;
    auto coefficient = [&](double fc) { c = std::exp(-kTwoPi * fc * period); };
    if (kind == 0)
        spans(f, count, coefficient, [&](uint32_t from, uint32_t to) {
            const double d = 1.0 - c;
            for (uint32_t i = from; i < to; ++i) {
                const double xi = input<Guarded>(x[i]);
                const double s = d * xi + c * double(sy);
                y[i] = static_cast<Sample>(xi - s);
                sy = static_cast<Sample>(s);
            }
        });
    else
        spans(f, count, coefficient, [&](uint32_t from, uint32_t to) {
            const double d = 1.0 - c;
            for (uint32_t i = from; i < to; ++i) {
                const double s = d * input<Guarded>(x[i]) + c * double(sy);
                y[i] = static_cast<Sample>(s);
                sy = static_cast<Sample>(s);
            }
        });
    syState = sy;
}

template <bool Guarded>
void FirstOrderFilter::oneZeroLoop(int32_t kind, const Sample* x, const Sample* f, Sample* y, uint32_t count,
                                   Sample& sxState)
{
    Sample sx = sxState;
    const double rate = sampleRate_;
    const double period = period_;
    double b = 0.0;
    auto coefficient = [&](double fc) {
        double k;
        if (kind == 2) {
            const double fz = fc > 0.25 * rate ? 0.25 * rate - 0.001 : fc;
            k = 2.0 * std::cos(kTwoPi * fz * period) + 1.0;
        } else {
            // The frequency is already at most half the rate, which keeps
            // the square root below real.
            const double fz = fc < 0.25 * rate ? 0.25 * rate + 0.001 : fc;
            k = 1.0 - 2.0 * std::cos(kTwoPi * fz * period);
        }
        b = k - std::sqrt(k * k - 1.0);
    };
    if (kind == 2)
        spans(f, count, coefficient, [&](uint32_t from, uint32_t to) {
            const double g = 1.0 + b;
            for (uint32_t i = from; i < to; ++i) {
                const double xi = input<Guarded>(x[i]);
                y[i] = static_cast<Sample>(xi / g - b * double(sx) / g);
                sx = static_cast<Sample>(xi);
            }
        });
    else
        spans(f, count, coefficient, [&](uint32_t from, uint32_t to) {
            const double g = 1.0 + b;
            for (uint32_t i = from; i < to; ++i) {
                const double xi = input<Guarded>(x[i]);
                y[i] = static_cast<Sample>(b * double(sx) / g + xi / g);
                sx = static_cast<Sample>(xi);
            }
        });
    sxState = sx;
}

template <bool Guarded>
void FirstOrderFilter::bilinearLoop(int32_t kind, const Sample* x, const Sample* f, Sample* y, uint32_t count,
                                    Sample& syState, Sample& sxState)
{
    Sample sy = syState;
    Sample sx = sxState;
    const double period = period_;
    if (kind == 4) {
        double a = 0.0;
        spans(
            f, count,
            [&](double fc) {
                const double t = std::tan(std::numbers::pi * fc * period);
                a = (1.0 - t) / (1.0 + t);
                ++coefficientCount_;
            },
            [&](uint32_t from, uint32_t to) {
                const double h = 1.0 + a;
                for (uint32_t i = from; i < to; ++i) {
                    const double xi = input<Guarded>(x[i]);
                    const double s = (xi - double(sx)) * 0.5 * h + a * double(sy);
                    y[i] = static_cast<Sample>(s);
                    sy = static_cast<Sample>(s);
                    sx = static_cast<Sample>(xi);
                }
            });
    } else {
        double c = 0.0;
        spans(
            f, count,
            [&](double fc) {
                const double t = std::tan(std::numbers::pi * fc * period);
                c = (1.0 - t) / (1.0 + t);
            },
            [&](uint32_t from, uint32_t to) {
                const double h = 1.0 - c;
                for (uint32_t i = from; i < to; ++i) {
                    const double xi = input<Guarded>(x[i]);
                    const double s = (xi + double(sx)) * 0.5 * h + c * double(sy);
                    y[i] = static_cast<Sample>(s);
                    sy = static_cast<Sample>(s);
                    sx = static_cast<Sample>(xi);
                }
            });
    }
    syState = sy;
    sxState = sx;
}

Sample FirstOrderFilter::step(Sample x, Sample f)
{
    bool haveA = false;
    double lastF = 0.0;
    double a = 0.0;
    return run(kind_, x, f, true, haveA, lastF, a);
}

} // namespace tarvik
