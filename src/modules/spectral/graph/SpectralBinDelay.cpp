/*
 * Keeps recent frames of a magnitude and a frequency stream in two ring buffers and plays each bin
 * back from its own distance. initialize() sizes the buffers, the wrap mask and the value scale
 * from the DSP settings, and dspInfoChanged() drops them and runs it again. Values arrive through
 * setBinValue() or parameterChanged(); both end in setDelay(), which stores the frame count that
 * process() loads per bin.
 */
#include "modules/spectral/graph/SpectralBinDelay.h"

#include "model/context/DSPInfo.h"
#include "modules/common/ModuleMemory.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace tarvik {

SpectralBinDelay::SpectralBinDelay(bool powerOfTwo)
    : SpectralUsingGraph(1, 1, 1, 5000.0), powerOfTwo_(powerOfTwo)
{
    declare(typeIdFor(kTypeIds, powerOfTwo), powerOfTwo ? "Bin Delay" : "Bin Delay (wrong)");
    pins(SignalFrequency, 1, 1);
    pins(SignalMagnitude, 1, 1);
}

void SpectralBinDelay::initialize()
{
    SpectralUsingGraph::initialize();
    const DSPInfo* dsp = getDSPInfo();
    if (!dsp)
        return;
    // Blocks per second times five seconds times frames per block: 48000 / 480 x 5 x 1 gives 500
    // frames, which the power-of-two form raises to 512.
    length_ = static_cast<uint32_t>(std::ceil(dsp->sampleRate / dsp->bufferSize * 5.0 * dsp->framesPerBlock));
    if (powerOfTwo_) {
        uint32_t rounded = 1;
        while (rounded < length_)
            rounded <<= 1;
        length_ = rounded;
    }
    // The factor is 1 / 5000. With 512 frames, value 1000 becomes 102.4, which is truncated to 102
    // frames when read.
    framesPerValue_ = static_cast<float>(length_) * 0.0002f;
    nameActiveBins("Delay for ");
    const size_t bins = static_cast<size_t>(numBins());
    delays_.assign(bins, 0.0f);
    const size_t lineSize = static_cast<size_t>(length_) * bins;
    // Five seconds of frames at a short hop and a large FFT pass any
    // memory: without its lines the module is silent.
    frequencyLine_ = {};
    magnitudeLine_ = {};
    if (fitsModuleMemory(getName(), "two bin delay lines", 2 * uint64_t(lineSize), sizeof(float))) {
        try {
            frequencyLine_.assign(lineSize, 0.0f);
            magnitudeLine_.assign(lineSize, 0.0f);
        } catch (const std::bad_alloc&) {
            // Both lines are dropped even if only the second one failed, so the size test in
            // process() fails and it writes silence.
            frequencyLine_ = {};
            magnitudeLine_ = {};
        }
    }
    mask_ = length_ - 1;
    writeIndex_ = mask_;
}

void SpectralBinDelay::dspInfoChanged()
{
    // postLoad() has to come last: initialize() sets every delay to zero and would wipe values
    // restored before it.
    SpectralUsingGraph::dspInfoChanged();
    releaseBinParameters();
    delays_ = {};
    frequencyLine_ = {};
    magnitudeLine_ = {};
    initialize();
    SpectralUsingGraph::postLoad();
}

void SpectralBinDelay::start()
{
    writeIndex_ = mask_;
}

int32_t SpectralBinDelay::delayFrames(int bin) const
{
    if (bin < 0 || bin >= static_cast<int>(delays_.size()))
        return 0;
    // std::atomic_ref<float> can not bind to a const float, hence the cast; the slot is only
    // loaded.
    float& slot = const_cast<float&>(delays_[static_cast<size_t>(bin)]);
    return static_cast<int32_t>(std::atomic_ref<float>(slot).load(std::memory_order_relaxed));
}

void SpectralBinDelay::setDelay(int bin, float value)
{
    if (bin < 0 || bin >= static_cast<int>(delays_.size()))
        return;
    // Whatever a parameter holds, the frame count stays a number process()
    // can truncate; masking keeps every read inside the line.
    float frames = framesPerValue_ * value;
    // Written as a negated comparison so that NaN, like a negative count, becomes 0.
    if (!(frames >= 0.0f))
        frames = 0.0f;
    // The cap lies below the int32_t maximum, so the cast in process() is defined even for an
    // infinite value.
    frames = std::min(frames, 1.0e9f);
    std::atomic_ref<float>(delays_[static_cast<size_t>(bin)]).store(frames, std::memory_order_relaxed);
}

void SpectralBinDelay::parameterChanged(int id, Parameter* p)
{
    SpectralUsingGraph::parameterChanged(id, p);
    if (p && id >= 0 && id < numBins()) {
        float value = 0.0f;
        p->getValue(value);
        setDelay(id, value);
    }
}

void SpectralBinDelay::setBinValue(int bin, float value)
{
    if (bin < 0 || bin >= numBins())
        return;
    value = std::max(value, 0.0f);
    setCurve(0, bin, value);
    // Set directly rather than through the parameter, so a bin without a parameter object gets its
    // delay too.
    setDelay(bin, value);
    if (Parameter* p = getParameter(bin)) {
        setParameterFloat(p, value);
        fireParameterUpdate(p, true);
    }
}

void SpectralBinDelay::process()
{
    const uint32_t bins = static_cast<uint32_t>(numBins());
    auto& frequencyIn = frequencyPorts().in(0);
    auto& magnitudeIn = magnitudePorts().in(0);
    auto& frequencyOut = frequencyPorts().out(0);
    auto& magnitudeOut = magnitudePorts().out(0);
    const size_t lineSize = static_cast<size_t>(length_) * bins;
    const bool lines = frequencyLine_.size() == lineSize && magnitudeLine_.size() == lineSize && lineSize > 0;
    const size_t frames = std::min({frequencyIn.size(), magnitudeIn.size(), frequencyOut.size(), magnitudeOut.size()});
    uint32_t w = static_cast<uint32_t>(writeIndex_);
    for (size_t f = 0; f < frames; ++f) {
        const float* fi = frequencyIn[f];
        const float* mi = magnitudeIn[f];
        float* fo = frequencyOut[f];
        float* mo = magnitudeOut[f];
        // A frame lacking either output is skipped whole: nothing is recorded and the write
        // position stays.
        if (!fo || !mo)
            continue;
        if (!lines) {
            // No line could be allocated: silence rather than stale frames.
            std::memset(fo, 0, sizeof(float) * bins);
            std::memset(mo, 0, sizeof(float) * bins);
            continue;
        }
        float* fw = frequencyLine_.data() + static_cast<size_t>(w) * bins;
        float* mw = magnitudeLine_.data() + static_cast<size_t>(w) * bins;
        for (uint32_t j = 0; j < bins; ++j) {
            const int32_t d = static_cast<int32_t>(std::atomic_ref<float>(delays_[j]).load(std::memory_order_relaxed));
            // The input is stored before the read below, so a delay of 0 returns the current
            // frame. A missing input records zeros, while older frames still play out.
            fw[j] = fi ? fi[j] : 0.0f;
            mw[j] = mi ? mi[j] : 0.0f;
            // Writing moves downwards, so the frame d steps back lies d slots above w. With mask
            // 7, w = 2 and d = 3 read slot 5, which was written three frames ago.
            const uint32_t r = (w + static_cast<uint32_t>(d)) & mask_;
            fo[j] = frequencyLine_[static_cast<size_t>(r) * bins + j];
            mo[j] = magnitudeLine_[static_cast<size_t>(r) * bins + j];
        }
        w = (w - 1) & mask_;
    }
    writeIndex_ = w;
}

} // namespace tarvik
