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

// Welch's estimate: the power |X(k)|^2 of Hann-windowed segments of n
// samples, hopping n / 2 from start while they fit below end, averaged;
// bins 0 .. n/2 - 1.
inline std::vector<double> averagedPowerSpectrum(const std::vector<Sample>& y, size_t start, size_t end, size_t n)
{
    std::vector<std::complex<double>> twiddle(n);
    std::vector<double> window(n);
    for (size_t i = 0; i < n; ++i) {
        twiddle[i] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    }
    std::vector<double> power(n / 2, 0.0);
    size_t segments = 0;
    std::vector<double> x(n);
    for (size_t s = start; s + n <= std::min(end, y.size()); s += n / 2, ++segments) {
        for (size_t i = 0; i < n; ++i)
            x[i] = static_cast<double>(y[s + i]) * window[i];
        for (size_t k = 0; k < n / 2; ++k) {
            std::complex<double> sum = 0;
            for (size_t i = 0; i < n; ++i)
                sum += x[i] * twiddle[(k * i) % n];
            power[k] += std::norm(sum);
        }
    }
    for (double& p : power)
        p /= static_cast<double>(std::max<size_t>(segments, 1));
    return power;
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
