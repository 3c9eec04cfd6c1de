/*
 * Turns magnitude and frequency frames into samples with a bank of wavetable oscillators. When
 * frames are due, process has synthesiseFrame render each pair into frameBuffer_, hands that to
 * addFrame for overlap-adding, and in every block reads the finished samples out. Oscillator
 * phases persist from frame to frame, and the chosen waveform is an atomic that synthesiseFrame
 * reads once per frame.
 */
#include "modules/spectral/SpectralResynthesizer.h"

#include "model/context/DSPInfo.h"
#include "modules/spectral/SpectralWavetables.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

SpectralResynthesizer::SpectralResynthesizer()
    : OverlapAddNodlet(kTypeId, "Spectral Resynthesizer", ParamWindow, -1)
{
    pins(SignalFrequency, 1, 0);
    pins(SignalMagnitude, 1, 0);
    pins(SignalSample, 0, 1);
    param(ParamWaveType, "Wave Type").choices({"Sine", "Triangular", "Saw", "Square", "Noise", "Ramp"}).unit("")
        .onChange([this] {
            waveType_ = std::clamp(param(ParamWaveType).choice(), 0, spectral_wavetables::kCount - 1);
        });
    // Forces the tables to be built here, so that the first frame does not pay for it on the
    // processing thread.
    spectral_wavetables::table(0);
}

void SpectralResynthesizer::allocate()
{
    const uint32_t n = fftSize();
    magnitudeCopy_.assign(n, 0.0f);
    frequencyCopy_.assign(n, 0.0f);
    oscillatorPhase_.assign(n / 2, 0);
    oscillatorIncrement_.assign(n / 2, 0);
    frameBuffer_.assign(n, 0.0);
    allocateRing();
}

void SpectralResynthesizer::clear()
{
    // The magnitude and frequency copies need no reset, since synthesiseFrame rewrites them before
    // reading.
    std::fill(oscillatorPhase_.begin(), oscillatorPhase_.end(), uint16_t(0));
    std::fill(frameBuffer_.begin(), frameBuffer_.end(), 0.0);
    clearRing();
}

void SpectralResynthesizer::synthesiseFrame(const float* magnitude, const float* frequency)
{
    const uint32_t n = fftSize();
    const uint32_t m = n / 2;
    std::fill(frameBuffer_.begin(), frameBuffer_.end(), 0.0);
    for (uint32_t k = 0; k < m; ++k) {
        magnitudeCopy_[k] = magnitude[k];
        frequencyCopy_[k] = frequency[k];
        // Reading the copies lets a value carry across a run: with 100 Hz in bin 3 and 0 Hz in
        // bins 4 and 5, both end up with bin 3's pair. Bin 0 has no predecessor and stays as it
        // is.
        if (k > 0 && !(frequencyCopy_[k] < 0.0f || frequencyCopy_[k] > 0.0f)) {
            magnitudeCopy_[k] = magnitudeCopy_[k - 1];
            frequencyCopy_[k] = frequencyCopy_[k - 1];
        }
    }
    const float* table = spectral_wavetables::table(waveType_);
    const float perHz = dsp().tableIncrement65536;
    for (uint32_t k = 0; k < m; ++k) {
        const float a = magnitudeCopy_[k];
        if (!(static_cast<double>(a) > 0.00004))
            continue;
        // The step is kept modulo the table length. With perHz at 1.5, 1000 Hz steps 1500 entries
        // per sample; a step of -1 becomes 65535 and walks the table backwards.
        const long step = std::lrintf(frequencyCopy_[k] * perHz);
        const uint16_t c = static_cast<uint16_t>(static_cast<unsigned long>(step) & 0xFFFFu);
        oscillatorIncrement_[k] = c;
        uint16_t p = oscillatorPhase_[k];
        for (uint32_t i = 0; i < n; ++i) {
            // The 16-bit phase wraps exactly at the 65536 entries of a table, so the index needs
            // no bounds check.
            p = static_cast<uint16_t>(p + c);
            frameBuffer_[i] += static_cast<double>(table[p] * a);
        }
        oscillatorPhase_[k] = p;
    }
}

void SpectralResynthesizer::process()
{
    lastStamp_ = getCurrentStamp();
    if (framesDue()) {
        startReadingOneHopLate();
        const auto& magnitudes = magnitudePorts().in(MagnitudeIn);
        const auto& frequencies = frequencyPorts().in(FrequencyIn);
        const size_t frames = std::min(magnitudes.size(), frequencies.size());
        for (size_t i = 0; i < frames; ++i) {
            if (!magnitudes[i] || !frequencies[i])
                continue;
            synthesiseFrame(magnitudes[i], frequencies[i]);
            addFrame(frameBuffer_.data(), 1.0);
        }
    }
    readOut(out(0), blockSize());
}

} // namespace tarvik
