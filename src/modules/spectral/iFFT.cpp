#include "modules/spectral/iFFT.h"

#include "model/context/DSPInfo.h"
#include "model/dsp/FFTReal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tarvik {

iFFT::iFFT() : FrameClockedNodlet(kTypeId, "iFFT")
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
    overlapBuffer_.assign(2 * static_cast<size_t>(n), 0.0);
    outputRing_.assign(n, 0.0);
    scratch_.assign(n, 0.0);
}

void iFFT::clear()
{
    std::fill(accumulatedPhase_.begin(), accumulatedPhase_.end(), 0.0);
    std::fill(overlapBuffer_.begin(), overlapBuffer_.end(), 0.0);
    std::fill(outputRing_.begin(), outputRing_.end(), 0.0);
    std::fill(ifftOutput_.begin(), ifftOutput_.end(), 0.0);
    armed_ = running_ = frameDue_ = false;
    framesSinceArm_ = readPosition_ = writePosition_ = 0;
}

void iFFT::frameTick(uint64_t stamp)
{
    if (stamp % fftSize() == 0) {
        armed_ = running_ = frameDue_ = true;
        framesSinceArm_ = readPosition_ = writePosition_ = 0;
    } else if (stamp % hopSize() == 0 && running_) {
        frameDue_ = true;
    }
}

void iFFT::connectionStateChanged(int32_t direction, int32_t channel, bool disconnected)
{
    (void)channel;
    if (!disconnected)
        return;
    if (direction == 1) {
        clear();
        return;
    }
    bool anyInput = false;
    for (const PinInfo& pin : inputPins)
        anyInput = anyInput || pin.connections > 0;
    if (!anyInput)
        clear();
}

void iFFT::synthesiseFrame(const float* magnitude, const float* frequency)
{
    const uint32_t n = fftSize();
    const uint32_t m = n / 2;
    const uint32_t hop = hopSize();
    std::memcpy(magnitudeCopy_.data(), magnitude, sizeof(float) * m);
    std::memcpy(frequencyCopy_.data(), frequency, sizeof(float) * m);
    for (uint32_t k = 1; k < m; ++k)
        if (!(frequencyCopy_[k] < 0.0f || frequencyCopy_[k] > 0.0f))
            magnitudeCopy_[k] = 0.0f;
    ++framesSinceArm_;

    constexpr double pi = std::numbers::pi;
    const double binWidth = static_cast<double>(static_cast<float>(dspInfo->intSampleRate)) / n;
    const double expected = 2.0 * pi * hop / n;
    const double deviationScale = (1.0 / binWidth) * (2.0 * pi / overlap());
    const float size = static_cast<float>(n);
    for (uint32_t k = 0; k < m; ++k) {
        const double a = static_cast<double>(size * magnitudeCopy_[k]);
        const double f = frequencyCopy_[k];
        accumulatedPhase_[k] += k * expected + (f - k * binWidth) * deviationScale;
        spectrum_[k] = a * std::cos(accumulatedPhase_[k]);
        spectrum_[m + k] = -a * std::sin(accumulatedPhase_[k]);
    }
    transform().doIFFT(spectrum_.data(), ifftOutput_.data(), scratch_.data());

    const double g = static_cast<double>(static_cast<float>(2.0 / overlap()));
    const double invN = 1.0 / n;
    const float* w = window();
    for (uint32_t i = 0; i < n; ++i)
        overlapBuffer_[i] += g * (ifftOutput_[i] * invN) * static_cast<double>(w[i]);
    for (uint32_t i = 0; i < hop && writePosition_ + i < n; ++i)
        outputRing_[writePosition_ + i] = overlapBuffer_[i];
    writePosition_ += hop;
    std::copy(overlapBuffer_.begin() + hop, overlapBuffer_.begin() + n + hop, overlapBuffer_.begin());
    if (framesSinceArm_ >= overlap())
        writePosition_ = framesSinceArm_ = 0;
}

void iFFT::process()
{
    lastStamp_ = getCurrentStamp();
    Sample* y = out(0);
    const uint32_t b = blockSize();
    if (outputRing_.empty()) {
        std::fill(y, y + b, 0.0);
        return;
    }
    if ((armed_ || running_) && frameDue_) {
        const auto& magnitudes = magnitudePorts().in(0);
        const auto& frequencies = frequencyPorts().in(0);
        const size_t frames = std::min(magnitudes.size(), frequencies.size());
        for (size_t i = 0; i < frames; ++i)
            if (magnitudes[i] && frequencies[i])
                synthesiseFrame(magnitudes[i], frequencies[i]);
    }
    frameDue_ = armed_ = false;
    const uint32_t n = fftSize();
    if (readPosition_ >= n)
        readPosition_ = 0;
    for (uint32_t t = 0; t < b; ++t) {
        if (readPosition_ >= n)
            readPosition_ = 0;
        y[t] = outputRing_[readPosition_++];
    }
}

} // namespace tarvik
