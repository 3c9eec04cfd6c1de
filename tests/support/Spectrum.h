#pragma once
#include "model/module/Sample.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace tarvik::test {

// A plain DFT of n samples from start: the amplitude of each sinusoid at
// bins 0 .. n/2 - 1 (2 |X(k)| / n).
inline std::vector<double> amplitudeSpectrum(const std::vector<Sample>& y, size_t start, size_t n)
{
    std::vector<std::complex<double>> twiddle(n);
    for (size_t i = 0; i < n; ++i)
        twiddle[i] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    std::vector<double> amplitude(n / 2);
    for (size_t k = 0; k < n / 2; ++k) {
        std::complex<double> sum = 0;
        for (size_t i = 0; i < n; ++i)
            sum += static_cast<double>(y[start + i]) * twiddle[(k * i) % n];
        amplitude[k] = 2.0 * std::abs(sum) / static_cast<double>(n);
    }
    return amplitude;
}

// The loudest bin that is not a multiple of the fundamental's bin, in dB
// relative to the fundamental.
inline double strayLevel(const std::vector<double>& spectrum, size_t fundamentalBin)
{
    double loudest = 0;
    for (size_t k = 1; k < spectrum.size(); ++k)
        if (k % fundamentalBin != 0)
            loudest = std::max(loudest, spectrum[k]);
    return 20.0 * std::log10(std::max(loudest, 1e-30) / spectrum[fundamentalBin]);
}

} // namespace tarvik::test
