#include "model/dsp/FFTReal.h"

#include <cmath>
#include <numbers>

namespace tarvik {

// The real transform of N points runs as a complex transform of N/2 points
// on z(m) = x(2m) + i x(2m+1), followed by the usual split of the even and
// odd halves; the inverse does the opposite.

FFTReal::FFTReal(uint32_t length) : length_(length), half_(length / 2)
{
    uint32_t bits = 0;
    while ((1u << bits) < half_)
        ++bits;
    bitReverse_.resize(half_);
    for (uint32_t i = 0; i < half_; ++i) {
        uint32_t r = 0;
        for (uint32_t b = 0; b < bits; ++b)
            if (i & (1u << b))
                r |= 1u << (bits - 1 - b);
        bitReverse_[i] = r;
    }
    const double twoPi = 2.0 * std::numbers::pi;
    cosHalf_.resize(half_ / 2);
    sinHalf_.resize(half_ / 2);
    for (uint32_t j = 0; j < half_ / 2; ++j) {
        cosHalf_[j] = static_cast<Sample>(std::cos(twoPi * j / half_));
        sinHalf_[j] = static_cast<Sample>(std::sin(twoPi * j / half_));
    }
    cosFull_.resize(half_ + 1);
    sinFull_.resize(half_ + 1);
    for (uint32_t k = 0; k <= half_; ++k) {
        cosFull_[k] = static_cast<Sample>(std::cos(twoPi * k / length_));
        sinFull_[k] = static_cast<Sample>(std::sin(twoPi * k / length_));
    }
}

FFTReal::~FFTReal() = default;

void FFTReal::complexPasses(Sample* z, Sample sign) const
{
    for (uint32_t span = 1; span < half_; span *= 2) {
        const uint32_t stride = half_ / (2 * span);
        for (uint32_t start = 0; start < half_; start += 2 * span) {
            for (uint32_t j = 0; j < span; ++j) {
                const Sample wr = cosHalf_[j * stride];
                const Sample wi = sign * sinHalf_[j * stride];
                Sample* a = z + 2 * (start + j);
                Sample* b = z + 2 * (start + j + span);
                const Sample tr = b[0] * wr - b[1] * wi;
                const Sample ti = b[0] * wi + b[1] * wr;
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
        }
    }
}

void FFTReal::doFFT(Sample* f, const Sample* x, Sample* scratch) const
{
    if (length_ < 2) {
        if (length_ == 1)
            f[0] = x[0];
        return;
    }
    for (uint32_t m = 0; m < half_; ++m) {
        const uint32_t r = bitReverse_[m];
        scratch[2 * r] = x[2 * m];
        scratch[2 * r + 1] = x[2 * m + 1];
    }
    complexPasses(scratch, Sample(-1));

    // X[k] = E[k] + e^(-2 pi i k / N) O[k], with
    // E = (Z[k] + conj Z[M-k]) / 2 and O = (Z[k] - conj Z[M-k]) / 2i.
    for (uint32_t k = 0; k <= half_; ++k) {
        const uint32_t a = k == half_ ? 0 : k;
        const uint32_t b = k == 0 ? 0 : half_ - k;
        const Sample zr = scratch[2 * a], zi = scratch[2 * a + 1];
        const Sample cr = scratch[2 * b], ci = -scratch[2 * b + 1];
        const Sample er = Sample(0.5) * (zr + cr), ei = Sample(0.5) * (zi + ci);
        const Sample orr = Sample(0.5) * (zi - ci), oi = Sample(-0.5) * (zr - cr);
        const Sample wr = cosFull_[k], wi = -sinFull_[k];
        const Sample xr = er + (orr * wr - oi * wi);
        const Sample xi = ei + (orr * wi + oi * wr);
        f[k] = xr;
        if (k > 0 && k < half_)
            f[half_ + k] = -xi;
    }
}

void FFTReal::doIFFT(const Sample* f, Sample* x, Sample* scratch) const
{
    if (length_ < 2) {
        if (length_ == 1)
            x[0] = f[0];
        return;
    }
    // Bin k as X[k] = f[k] - i f[N/2 + k]; no imaginary part at 0 and N/2.
    auto re = [&](uint32_t k) { return f[k]; };
    auto im = [&](uint32_t k) { return (k == 0 || k == half_) ? Sample(0) : -f[half_ + k]; };
    // Z'[k] = (X[k] + conj X[M-k]) + i e^(+2 pi i k / N) (X[k] - conj X[M-k]);
    // its unnormalised inverse of M points is N z.
    for (uint32_t k = 0; k < half_; ++k) {
        const uint32_t m = half_ - k;
        const Sample ar = re(k), ai = im(k);
        const Sample br = re(m), bi = -im(m);
        const Sample er = ar + br, ei = ai + bi;
        const Sample dr = ar - br, di = ai - bi;
        const Sample wr = cosFull_[k], wi = sinFull_[k];
        const Sample orr = dr * wr - di * wi;
        const Sample oi = dr * wi + di * wr;
        const uint32_t r = bitReverse_[k];
        scratch[2 * r] = er - oi;
        scratch[2 * r + 1] = ei + orr;
    }
    complexPasses(scratch, Sample(1));
    for (uint32_t m = 0; m < half_; ++m) {
        x[2 * m] = scratch[2 * m];
        x[2 * m + 1] = scratch[2 * m + 1];
    }
}

} // namespace tarvik
