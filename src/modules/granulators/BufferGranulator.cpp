/*
 * Writes the stereo input into a ring one block at a time and lets the engine play grains from
 * that ring in the same call. Rings, window capacity and engine data are sized together by
 * allocateBuffers from the block size, so that must have run before anything can sound. Settings
 * reach the engine once per block, ahead of the rendering.
 */
#include "modules/granulators/BufferGranulator.h"
#include "util/ConvertClamped.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

BufferGranulator::BufferGranulator()
{
    declare(kTypeId, "Buffer Granulator");
    pins(SignalSample, 2, 2);
    declareGrainParams(MinStatic, {10, 5, kRingBlocks, 0.01, "buffers", 3, "x"});
    onChange({Fade}, [this] { windowWanted_.store(fadeSamples(), std::memory_order_release); });
    boolParam(Freeze, "Freeze");
}

void BufferGranulator::initialize()
{
    DeclaredNodlet::initialize();
    allocateBuffers();
}

void BufferGranulator::dspInfoChanged()
{
    DeclaredNodlet::dspInfoChanged();
    allocateBuffers();
    // allocateBuffers leaves the window as long as the whole ring, so the fade is asked for again,
    // now in samples of the new block size: 5 buffers of 64 make 320.
    windowWanted_.store(fadeSamples(), std::memory_order_release);
}

void BufferGranulator::allocateBuffers()
{
    const uint32_t bs = blockSize();
    if (bs == 0)
        return;
    ringBlockSize_ = bs;
    const size_t ring = static_cast<size_t>(kRingBlocks) * bs;
    left_.assign(ring + 4, 0.0);
    right_.assign(ring + 4, 0.0);
    slot_ = 0;
    engine_.resizeWindow(static_cast<int32_t>(ring));
    // With 64-sample blocks the ring has 6400 samples, positions wrap at 6399 and grain starts
    // scatter over 640 samples times "Stretch 1".
    engine_.setData(left_.data(), right_.data(), static_cast<float>(ring - 1), 10.0 * bs);
    engine_.reset();
}

int32_t BufferGranulator::fadeSamples() const
{
    // Values set from outside the panel may leave the range: the window
    // holds at most the ring's samples (setWindow clamps), never fewer than 1.
    const double n = std::trunc(param(Fade).value() * blockSize());
    return n >= 1.0 ? static_cast<int32_t>(std::min(n, double(INT32_MAX))) : 1;
}

void BufferGranulator::stop()
{
    DeclaredNodlet::stop();
    std::fill(left_.begin(), left_.end(), 0.0);
    std::fill(right_.begin(), right_.end(), 0.0);
}

void BufferGranulator::process()
{
    const uint32_t bs = blockSize();
    Sample* o1 = out(0);
    Sample* o2 = out(1);
    // The slots are laid out for one block size; another would write across their borders, so it
    // gives silence until the buffers are made again.
    if (bs != ringBlockSize_ || left_.empty()) {
        std::fill_n(o1, bs, Sample(0));
        std::fill_n(o2, bs, Sample(0));
        return;
    }
    if (!param(Freeze).flag()) {
        // Wrapped before the write, so the slots written are 0 to 98.
        if (slot_ >= kWrittenSlots)
            slot_ = 0;
        const size_t at = static_cast<size_t>(slot_) * bs;
        std::copy_n(in(0), bs, left_.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy_n(in(1), bs, right_.begin() + static_cast<std::ptrdiff_t>(at));
        ++slot_;
    }
    // The exchange leaves -1 behind, so a request rewrites the table once.
    const int32_t wanted = windowWanted_.exchange(-1, std::memory_order_acq_rel);
    if (wanted >= 0)
        engine_.setWindow(wanted);
    GrainSettings s;
    const auto u = saturated<int32_t>(param(MinStatic).value() * bs);
    const auto v = saturated<int32_t>(param(MaxStatic).value() * bs);
    s.minStatic = std::max(u, 0);
    s.maxStatic = std::max(v, 0);
    s.zeroPercent = param(ZeroPercent).value();
    s.minPitch = param(MinPitch).value();
    s.maxPitch = param(MaxPitch).value();
    s.changePitch = param(ChangePitch).value();
    s.stretch1 = param(Stretch1).value();
    s.stretch2 = param(Stretch2).value();
    engine_.beginBlock(s);
    engine_.run(o1, o2, bs);
}

} // namespace tarvik
