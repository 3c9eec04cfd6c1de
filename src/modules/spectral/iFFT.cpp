/*
 * Resynthesises samples from pairs of magnitude and frequency frames. process adds the due frames
 * to the ring of the base class, then reads one block out of it, so a block without frames still
 * gets output. The accumulated phase links one frame to the next and is zeroed by clear. allocate
 * has to run before the first frame, since the buffers follow fftSize and hopSize.
 */
#include "modules/spectral/iFFT.h"

#include "model/context/DSPInfo.h"
#include "model/dsp/FFTReal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tarvik {

iFFT::iFFT() : OverlapAddNodlet(kTypeId, "iFFT")
{
    pins(SignalFrequency, 1, 0);
    pins(SignalMagnitude, 1, 0);
    pins(SignalSample, 0, 1);
}

void iFFT::allocate()
{
    const uint32_t n = fftSize();
    magnitudeCopy_.assign(n, 0.0f);
    frequencyCopy_.assign(n, 0.0f);
    accumulatedPhase_.assign(n / 2, 0.0);
    spectrum_.assign(n, 0.0);
    ifftOutput_.assign(n, 0.0);
    scratch_.assign(n, 0.0);
    finish_.assign(hopSize(), 1.0);
    allocateRing();
}

uint32_t iFFT::latency() const
{
    // With N = 2048 and a hop of 512 this is 1536 samples for blocks of 512 or more, and 2048 for
    // blocks of 256.
    return blockSize() >= hopSize() ? fftSize() - hopSize() : fftSize();
}

void iFFT::computeFinish()
{
    // Frame j leaves 2 x analysis window x input; the overlap-add adds
    // (2 / O) x synthesis window of it: sample i of a hop gets
    // (4 / O) x the sum of window^2 over the O frames covering it.
    const uint32_t n = fftSize();
    const uint32_t hop = hopSize();
    const float* w = window();
    const double g = static_cast<double>(static_cast<float>(2.0 / overlap()));
    double largest = 0.0;
    for (uint32_t i = 0; i < hop; ++i) {
        double sum = 0.0;
        // Visits the window positions that land on output sample i as frames overlap: for n = 8
        // and a hop of 2, i = 1 sums positions 1, 3, 5 and 7.
        for (uint32_t at = i; at < n; at += hop)
            sum += static_cast<double>(w[at]) * static_cast<double>(w[at]);
        finish_[i] = 2.0 * g * sum;
        largest = std::max(largest, static_cast<double>(finish_[i]));
    }
    // Gains below a hundredth of the largest count as that hundredth, so no sample is raised more
    // than 100 times as much as the best covered one. A window of zeros gives factors of 1.
    const double floor = largest * 1e-2;
    for (uint32_t i = 0; i < hop; ++i)
        finish_[i] = largest > 0.0 ? 1.0 / std::max(static_cast<double>(finish_[i]), floor) : 1.0;
}

void iFFT::clear()
{
    std::fill(accumulatedPhase_.begin(), accumulatedPhase_.end(), 0.0);
    std::fill(ifftOutput_.begin(), ifftOutput_.end(), 0.0);
    clearRing();
}

void iFFT::synthesiseFrame(const float* magnitude, const float* frequency)
{
    const uint32_t n = fftSize();
    const uint32_t m = n / 2;
    std::memcpy(magnitudeCopy_.data(), magnitude, sizeof(float) * m);
    std::memcpy(frequencyCopy_.data(), frequency, sizeof(float) * m);
    // Starts at 1 because the centre of bin 0 is itself 0 Hz.
    for (uint32_t k = 1; k < m; ++k)
        if (!(frequencyCopy_[k] < 0.0f || frequencyCopy_[k] > 0.0f))
            magnitudeCopy_[k] = 0.0f;

    constexpr double pi = std::numbers::pi;
    const double binWidth = static_cast<double>(static_cast<float>(dsp().intSampleRate)) / n;
    const double expected = 2.0 * pi * hopSize() / n;
    const double deviationScale = (1.0 / binWidth) * (2.0 * pi / overlap());
    const float size = static_cast<float>(n);
    for (uint32_t k = 0; k < m; ++k) {
        const double a = static_cast<double>(size * magnitudeCopy_[k]);
        const double f = frequencyCopy_[k];
        // The bin's own advance over a hop plus the share for its distance from the centre. At
        // 48000 Hz, n = 2048, hop 512 and overlap 4, bin 10 (234.375 Hz) with f = 240 adds 15.708
        // + 0.377 = 16.085 radians, which is 2 pi x 240 x 512 / 48000.
        accumulatedPhase_[k] += k * expected + (f - k * binWidth) * deviationScale;
        spectrum_[k] = a * std::cos(accumulatedPhase_[k]);
        spectrum_[m + k] = -a * std::sin(accumulatedPhase_[k]);
    }
    transform().doIFFT(spectrum_.data(), ifftOutput_.data(), scratch_.data());
    const double invN = 1.0 / n;
    for (Sample& v : ifftOutput_)
        v *= invN;
    // Redone for each frame, so the factors match the window in use when the frame is added.
    computeFinish();
    addFrame(ifftOutput_.data(), static_cast<double>(static_cast<float>(2.0 / overlap())), finish_.data());
}

void iFFT::process()
{
    lastStamp_ = getCurrentStamp();
    if (framesDue()) {
        const auto& magnitudes = magnitudePorts().in(MagnitudeIn);
        const auto& frequencies = frequencyPorts().in(FrequencyIn);
        // Frames are paired by position, so the shorter list sets the count.
        const size_t frames = std::min(magnitudes.size(), frequencies.size());
        for (size_t i = 0; i < frames; ++i)
            if (magnitudes[i] && frequencies[i])
                synthesiseFrame(magnitudes[i], frequencies[i]);
    }
    readOut(out(0), blockSize());
}

} // namespace tarvik
