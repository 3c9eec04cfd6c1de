/*
 * Keeps a block-by-block recording of spectral frames in one flat store and reads it back in a
 * loop. initialize sizes the store, deriveLength turns the size parameter into a loop length, and
 * process moves position_ through the slots, one per block, shared by all frames.
 */
#include "modules/spectral/perbin/SpectralFrameBuffer.h"

#include "model/context/DSPInfo.h"
#include "modules/common/ModuleMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tarvik {

SpectralFrameBuffer::SpectralFrameBuffer(const char* typeId, const char* name, SignalType type) : type_(type)
{
    declare(typeId, name);
    pins(type, 1, 1);
    param(ParamMode, "Buffer Mode").choices({"Bypass", "Capture", "Playback"}).value(0).unit("");
    param(ParamSize, "Buffer Size").range(0, 5).value(5).step(0.01).unit("s").decimals(3).control(Control::Slider)
        .onChange([this] { deriveLength(); });
}

void SpectralFrameBuffer::initialize()
{
    // Swapping with an empty vector releases the old memory before the new store is requested;
    // clear() would keep it. With capacity_ at 0, each early return below leaves a consistent
    // empty buffer.
    std::vector<float>().swap(store_);
    capacity_ = 0;
    storeBins_ = getDSPInfo() ? dsp().fftBins : 0;
    storeFrames_ = getDSPInfo() ? dsp().framesPerBlock : 0;
    if (!getDSPInfo() || storeBins_ == 0)
        return;
    const auto samples = static_cast<int64_t>(dsp().sampleRate * 5.0);
    // At 48000 Hz with 1024 bins, 240000 / 1024 = 234.375 truncates to 234 slots.
    const int32_t c = static_cast<int32_t>(static_cast<float>(samples) / static_cast<float>(storeBins_));
    const uint64_t size = uint64_t(storeFrames_) * uint64_t(std::max(c, 0)) * storeBins_;
    // Many frames per block at a high rate pass any memory: without its
    // store the buffer plays silence.
    if (!fitsModuleMemory(getName(), "a frame store", size, sizeof(float)))
        return;
    try {
        store_.assign(static_cast<size_t>(size), 0.0f);
        // Set only once the allocation has succeeded, so capacity_ never promises slots that do
        // not exist.
        capacity_ = c;
    } catch (const std::bad_alloc&) {
        std::vector<float>().swap(store_);
    }
}

void SpectralFrameBuffer::deriveLength()
{
    const double size = param(ParamSize).value();
    // The factor 0.2 is one over the five seconds: 2.5 s of 234 slots gives 117.
    const double l = size * 0.2 * capacity_;
    // A size beyond five seconds would reach past the store.
    length_ = l >= 1.0 ? static_cast<int32_t>(std::min(l, static_cast<double>(capacity_))) : 0;
}

void SpectralFrameBuffer::dspInfoChanged()
{
    // The length depends on capacity_, so the store has to be remade first.
    initialize();
    deriveLength();
    position_ = 0;
}

void SpectralFrameBuffer::process()
{
    const int32_t m = param(ParamMode).integer();
    const int32_t l = length_;
    // Capture wraps at the loop length too, overwriting from slot 0. A length of 0 keeps the
    // position at slot 0.
    if (m != previousMode_ || position_ >= l || position_ >= capacity_)
        position_ = 0;
    auto& ports = type_ == SignalFrequency ? frequencyPorts() : magnitudePorts();
    const auto& in = ports.in(0);
    auto& out = ports.out(0);
    const uint32_t n = dsp().fftBins;
    const bool stored = capacity_ > 0 && !store_.empty();
    // The smaller bin count keeps the copy inside both the slot and the frame.
    const size_t copied = std::min(n, storeBins_) * sizeof(float);
    for (size_t i = 0; i < out.size(); ++i) {
        const bool slotted = stored && i < storeFrames_;
        switch (m) {
        case Playback:
            if (slotted)
                std::memcpy(out[i], slot(i, position_), copied);
            else
                std::memset(out[i], 0, n * sizeof(float));
            break;
        case Capture:
            if (slotted)
                std::memcpy(slot(i, position_), in[i], copied);
            std::memcpy(out[i], in[i], n * sizeof(float));
            break;
        case Bypass:
            std::memcpy(out[i], in[i], n * sizeof(float));
            break;
        default:
            break;
        }
    }
    // Advanced after the frame loop, so every frame of a block uses the same slot number.
    if (m != Bypass)
        ++position_;
    previousMode_ = m;
}

} // namespace tarvik
