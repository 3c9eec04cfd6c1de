/*
 * Mixes audio by adding input lanes into the output lanes they are routed to, with optional fades
 * when a crosspoint switches. parameterChanged() publishes routing entries and fade states; mix(),
 * shared by process() and processSample(), reads them, advances the fades and records in written_
 * which lanes it wrote. clearOutputs() uses that record at the next call, while a stop, a mode
 * change or a new initialisation asks for a full clear through clearEverything_.
 */
#include "modules/matrix/AudioMatrix2.h"

#include "model/context/DSPInfo.h"
#include "model/module/TypeIdForSize.h"

#include <algorithm>
#include <cstdio>

namespace tarvik {

AudioMatrix2::AudioMatrix2(int32_t n, bool stereo) : Matrix2(n, stereo), channels_(stereo ? 2u : 1u)
{
    const int32_t size = getSize();
    build(typeIdForSize(kTypeIds, {size, stereo}, {16, stereo}, static_cast<unsigned>(size)));
}

AudioMatrix2::AudioMatrix2(const char* typeId, int32_t n) : Matrix2(n, false), clearAll_(true), channels_(1)
{
    build(typeId);
}

void AudioMatrix2::build(const std::string& typeId)
{
    declare(typeId, "Audio Matrix").addFlags(FlagStepByStep);
    // A lane is one channel of one port: 16 stereo ports give 32 lanes, left on even and right on
    // odd numbers. The lane arrays get their full size here, so mix() has nothing to allocate.
    const uint32_t lanes = static_cast<uint32_t>(getSize()) * channels_;
    pins(SignalSample, lanes, lanes);
    boolParam(fadeParameterId(), "Use fade windows").control(Control::Checkbox).visible(true);
    fades_ = std::make_unique<std::atomic<int32_t>[]>(static_cast<size_t>(crosspointCount()));
    endFades();
    written_.assign(lanes, 0);
    inLanes_.assign(lanes, nullptr);
    outLanes_.assign(lanes, nullptr);
}

// Cuts running fades short: in the next block a crosspoint that is on plays at full gain and one
// that is off is silent.
void AudioMatrix2::endFades()
{
    for (int32_t k = 0; k < crosspointCount(); ++k)
        fades_[static_cast<size_t>(k)].store(packFade(NoFade, 0), std::memory_order_release);
}

void AudioMatrix2::nameConnectors()
{
    if (!isStereo()) {
        Matrix2::nameConnectors();
        return;
    }
    char text[64];
    for (int32_t direction : {Inputs, Outputs}) {
        const char* prefix = direction == Outputs ? "Output " : "Input ";
        for (PinInfo& pin : getConnectors(direction)) {
            // Lane 5 becomes port 3 Right: 5 / 2 + 1 is 3, and 5 is odd.
            const unsigned k = static_cast<unsigned>(pin.indexInType);
            std::snprintf(text, sizeof text, "%s%u %s", prefix, k / 2 + 1, k % 2 == 0 ? "Left" : "Right");
            pin.name = text;
        }
    }
}

void AudioMatrix2::initialize()
{
    Matrix2::initialize();
    endFades();
    clearEverything_.store(true, std::memory_order_relaxed);
}

void AudioMatrix2::dspInfoChanged()
{
    Matrix2::dspInfoChanged();
    endFades();
    clearEverything_.store(true, std::memory_order_relaxed);
}

void AudioMatrix2::setProcessingMode(int32_t mode, bool notify)
{
    Matrix2::setProcessingMode(mode, notify);
    clearEverything_.store(true, std::memory_order_relaxed);
}

void AudioMatrix2::stop()
{
    Matrix2::stop();
    clearEverything_.store(true, std::memory_order_relaxed);
}

void AudioMatrix2::parameterChanged(int id, Parameter* p)
{
    const int32_t count = crosspointCount();
    if (id >= 0 && id < count) {
        DeclaredNodlet::parameterChanged(id, p);
        if (!fadeWindows_.load(std::memory_order_relaxed)) {
            storeRouting(id);
            return;
        }
        // The fade is published before the entry, so a block that sees the
        // new entry also sees its fade.
        const int32_t old = routing(id / getSize(), id % getSize());
        // The old entry has to be read before storeRouting() replaces it. If old and new agree,
        // neither branch is taken, so setting the same value twice does not restart a fade.
        const bool now = param(id).flag();
        if (old == 0 && now)
            fades_[static_cast<size_t>(id)].store(packFade(FadeIn, 0), std::memory_order_release);
        else if (old != 0 && !now)
            fades_[static_cast<size_t>(id)].store(packFade(FadeOut, 0), std::memory_order_release);
        storeRouting(id);
        return;
    }
    if (id == AllParameters) {
        DeclaredNodlet::parameterChanged(id, p);
        const bool fading = param(count).flag();
        fadeWindows_.store(fading, std::memory_order_relaxed);
        if (fading) {
            // Marks the crosspoints that are on as fading in. The shift by 2 drops the kind of
            // fade and keeps its position: a fade-out at position 40 becomes a fade-in from 40,
            // and a crosspoint at rest starts from 0.
            for (int32_t k = 0; k < count; ++k) {
                if (!param(k).flag())
                    continue;
                std::atomic<int32_t>& fade = fades_[static_cast<size_t>(k)];
                fade.store(packFade(FadeIn, fade.load(std::memory_order_relaxed) >> 2), std::memory_order_release);
            }
        }
        loadRouting();
        return;
    }
    Matrix2::parameterChanged(id, p);
    if (id == count) {
        const bool fading = param(count).flag();
        fadeWindows_.store(fading, std::memory_order_relaxed);
        if (!fading)
            endFades();
    }
}

void AudioMatrix2::clearOutputs(Sample* const* out, uint32_t count)
{
    // mix() adds into the outputs, so old samples must be gone before it starts. A lane that was
    // not written last time is taken to hold zeros already.
    const bool everything = clearAll_ || clearEverything_.exchange(false, std::memory_order_relaxed);
    for (size_t ch = 0; ch < written_.size(); ++ch) {
        if (everything || written_[ch])
            std::fill(out[ch], out[ch] + count, Sample(0));
        written_[ch] = 0;
    }
}

void AudioMatrix2::mix(const Sample* const* in, Sample* const* out, uint32_t count)
{
    clearOutputs(out, count);
    const DSPInfo* dsp = getDSPInfo();
    const int64_t length = dsp->fadeLength;
    const double* window = dsp->fadeTable;
    const int32_t n = getSize();
    const int64_t block = count;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t o = 0; o < n; ++o) {
            // The routing is read first and the fade second, the reverse of the order in which
            // parameterChanged() publishes them. Swapped, a block could pair a new entry with an
            // old fade and switch abruptly.
            const bool on = routing(i, o) != 0;
            std::atomic<int32_t>& fadeState = fades_[static_cast<size_t>(i * n + o)];
            int32_t state = fadeState.load(std::memory_order_acquire);
            const Fade fade = static_cast<Fade>(state & 3);
            const int64_t position = state >> 2;
            // A fade published ahead of its routing entry waits: FadeIn on a crosspoint still off
            // is skipped here, FadeOut on one still on is mixed at full gain below, and neither
            // position moves.
            if (!on && fade != FadeOut)
                continue;
            const bool fadingIn = on && fade == FadeIn;
            const bool fadingOut = !on;
            // Samples of this block that still take a window value; the rest
            // are at full gain (fading in) or silent (fading out).
            int64_t windowed = 0;
            // With a fade length of 10 and blocks of 4, the positions are 0, 4 and 8. The first
            // two blocks are windowed throughout; the last has 10 - 8 - 1 = 1 windowed sample,
            // then three at the final gain. A length of 0 gives no windowed samples.
            if (fadingIn || fadingOut)
                windowed = position + block < length ? block : std::max<int64_t>(0, length - position - 1);
            // Both channels of a port use the same window position, so the state may advance only
            // after this loop.
            for (uint32_t c = 0; c < channels_; ++c) {
                const Sample* x = in[static_cast<uint32_t>(i) * channels_ + c];
                const size_t lane = static_cast<uint32_t>(o) * channels_ + c;
                Sample* y = out[lane];
                written_[lane] = 1;
                if (fadingIn) {
                    const double* w = window + position;
                    for (int64_t k = 0; k < windowed; ++k)
                        y[k] += static_cast<Sample>(w[k] * x[k]);
                    for (int64_t k = windowed; k < block; ++k)
                        y[k] += x[k];
                } else if (fadingOut) {
                    const double* w = window + position;
                    for (int64_t k = 0; k < windowed; ++k)
                        y[k] += static_cast<Sample>((1.0 - w[k]) * x[k]);
                } else {
                    for (int64_t k = 0; k < block; ++k)
                        y[k] += x[k];
                }
            }
            if (fadingIn || fadingOut) {
                const int32_t next = position + block < length
                                         ? packFade(fade, static_cast<int32_t>(position + block))
                                         : packFade(NoFade, 0);
                // A change made meanwhile by parameterChanged wins.
                fadeState.compare_exchange_strong(state, next, std::memory_order_acq_rel);
            }
        }
    }
}

void AudioMatrix2::process()
{
    for (size_t ch = 0; ch < inLanes_.size(); ++ch) {
        inLanes_[ch] = in(static_cast<int>(ch));
        outLanes_[ch] = out(static_cast<int>(ch));
    }
    mix(inLanes_.data(), outLanes_.data(), blockSize());
}

void AudioMatrix2::processSample()
{
    std::vector<Sample>& inputs = getStepInputs();
    std::vector<Sample>& outputs = getStepOutputs();
    // Each lane points at a single value, so mix() sees a block of one sample and a fade moves on
    // by one position per step.
    for (size_t ch = 0; ch < inLanes_.size(); ++ch) {
        inLanes_[ch] = &inputs[ch];
        outLanes_[ch] = &outputs[ch];
    }
    mix(inLanes_.data(), outLanes_.data(), 1);
}

} // namespace tarvik
