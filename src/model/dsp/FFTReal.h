#pragma once
#include "model/module/Sample.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// Real-input FFT of one size N (a power of two), without normalisation.
// Spectrum layout of N values:
//   f[k]       k = 0 .. N/2      real part  sum x(n) cos(2 pi k n / N)
//   f[N/2 + k] k = 1 .. N/2 - 1  sum x(n) sin(2 pi k n / N)
// (the imaginary part of bin k for the kernel e^(+2 pi i k n / N)).
// doIFFT(doFFT(x)) == N * x.
//
// Threads: built and deleted on the GUI thread; after construction the
// object is read-only, so any number of threads may transform at once, each
// with its own output and scratch arrays. The transforms allocate nothing
// and call no trigonometric function.
class FFTReal {
public:
    explicit FFTReal(uint32_t length);
    virtual ~FFTReal();
    FFTReal(const FFTReal&) = delete;
    FFTReal& operator=(const FFTReal&) = delete;

    uint32_t length() const { return length_; }

    // f: N values out; x: N values in, unchanged; scratch: N values,
    // overwritten. f must not alias x or scratch.
    void doFFT(Sample* f, const Sample* x, Sample* scratch) const;
    // f: N values in (layout above), unchanged; x: N values out; scratch: N
    // values, overwritten. x must not alias f or scratch.
    void doIFFT(const Sample* f, Sample* x, Sample* scratch) const;

private:
    // Radix-2 complex transform of half_ points in place on interleaved
    // re/im values already in bit-reversed order; sign -1 forward, +1 inverse.
    void complexPasses(Sample* z, Sample sign) const;

    uint32_t length_;
    uint32_t half_;                    // N / 2 complex points
    std::vector<uint32_t> bitReverse_; // [half_]
    std::vector<Sample> cosHalf_;      // [half_ / 2] cos(2 pi j / half_)
    std::vector<Sample> sinHalf_;      // [half_ / 2] sin(2 pi j / half_)
    std::vector<Sample> cosFull_;      // [half_ + 1] cos(2 pi k / N)
    std::vector<Sample> sinFull_;      // [half_ + 1] sin(2 pi k / N)
};

} // namespace tarvik
