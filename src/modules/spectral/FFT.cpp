/*
 * Turns a stream of samples into overlapping windowed frames and derives an amplitude and a
 * frequency per bin from each. frameTick() arms a run at stamps divisible by the FFT size;
 * process() then slides the input through inputBuffer_ and calls analyseFrame() when it is full
 * and an output slot is left. previousPhase_ links successive frames, so it survives a new arming
 * and is zeroed by clear().
 */
#include "modules/spectral/FFT.h"

#include "model/context/DSPInfo.h"
#include "model/dsp/FFTReal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik {

FFT::FFT() : FrameClockedNodlet(kTypeId, "FFT")
{
    pins(SignalSample, 1, 0);
    pins(SignalFrequency, 0, 1);
    pins(SignalMagnitude, 0, 1);
}

void FFT::allocate()
{
    const uint32_t n = fftSize();
    inputBuffer_.assign(n, 0.0);
    windowedBuffer_.assign(n, 0.0);
    spectrum_.assign(n, 0.0);
    previousPhase_.assign(n / 2, 0.0);
    scratch_.assign(n, 0.0);
}

void FFT::clear()
{
    std::fill(inputBuffer_.begin(), inputBuffer_.end(), 0.0);
    std::fill(previousPhase_.begin(), previousPhase_.end(), 0.0);
    armed_ = running_ = false;
    fillPosition_ = framesSinceArm_ = 0;
}

void FFT::frameTick(uint64_t stamp)
{
    if (armed_ || stamp % fftSize() != 0)
        return;
    armed_ = running_ = true;
    fillPosition_ = framesSinceArm_ = 0;
}

void FFT::connectionStateChanged(int32_t direction, int32_t channel, bool disconnected)
{
    (void)channel;
    if (!disconnected)
        return;
    // Losing the input clears at once; losing an output cable matters only when no output pin has
    // one left.
    if (direction == 0) {
        clear();
        return;
    }
    bool anyOutput = false;
    for (const PinInfo& pin : outputPins())
        anyOutput = anyOutput || pin.connections > 0;
    if (!anyOutput)
        clear();
}

void FFT::analyseFrame(float* magnitude, float* frequency)
{
    const uint32_t n = fftSize();
    const uint32_t m = n / 2;
    const uint32_t hop = hopSize();
    const float* w = window();
    for (uint32_t i = 0; i < n; ++i)
        windowedBuffer_[i] = static_cast<double>(w[i]) * inputBuffer_[i];
    transform().doFFT(spectrum_.data(), windowedBuffer_.data(), scratch_.data());

    constexpr double pi = std::numbers::pi;
    const double scale = 2.0 / static_cast<double>(n);
    // Phase advance of bin 1 over one hop; bin k advances k times as much. With N = 1024 and a hop
    // of 256 it is pi / 2.
    const double expected = 2.0 * pi * hop / n;
    const double binWidth = static_cast<double>(static_cast<float>(dsp().intSampleRate)) / n;
    const double o = overlap();
    for (uint32_t k = 0; k < m; ++k) {
        const double re = spectrum_[k];
        const double s = spectrum_[m + k];
        const double phase = std::atan2(-s, re);
        double d = phase - previousPhase_[k] - k * expected;
        previousPhase_[k] = phase;
        long q = std::lrint(d / pi);
        if (q % 2 != 0)
            q += q > 0 ? 1 : -1;
        d -= static_cast<double>(q) * pi;
        if (magnitude)
            magnitude[k] = static_cast<float>(scale * std::sqrt(re * re + s * s));
        // d is in radians per hop, so d * o / (2 pi) is an offset in bins: with O = 4, d = pi / 4
        // is half a bin, and bin 10 at a width of 46.875 Hz reads about 492.2 Hz.
        if (frequency)
            frequency[k] = static_cast<float>((d * o / (2.0 * pi) + k) * binWidth);
    }
}

void FFT::process()
{
    // Set before the early return, so clockTick() does not take an idle block for a missed one.
    lastStamp_ = getCurrentStamp();
    if ((!armed_ && !running_) || inputBuffer_.empty()) {
        armed_ = false;
        return;
    }
    const uint32_t n = fftSize();
    const uint32_t hop = hopSize();
    // A new run starts with N - hop older samples (zeros after a clear) and completes its first
    // frame one hop later: 768 + 256 = 1024.
    if (fillPosition_ == 0)
        fillPosition_ = n - hop;
    const Sample* x = in(0);
    auto& magnitudes = magnitudePorts().out(0);
    auto& frequencies = frequencyPorts().out(0);
    size_t slot = 0;
    const uint32_t b = blockSize();
    for (uint32_t t = 0; t < b; ++t) {
        inputBuffer_[fillPosition_++] = x[t];
        if (fillPosition_ < n)
            continue;
        if (slot < magnitudes.size() && slot < frequencies.size())
            analyseFrame(magnitudes[slot], frequencies[slot]);
        if (++framesSinceArm_ == overlap())
            running_ = false;
        std::copy(inputBuffer_.begin() + hop, inputBuffer_.end(), inputBuffer_.begin());
        fillPosition_ = n - hop;
        ++slot;
    }
    armed_ = false;
}

} // namespace tarvik
