/*
 * Rebuilds a sample stream from overlapping frames. frameTick() flags a due frame, addFrame() sums
 * it into overlapBuffer_ and moves the finished hop to outputRing_, and readOut() copies the ring
 * into the block. Within a block, frames have to be added before readOut(), which drops frameDue_
 * and armed_.
 */
#include "modules/spectral/OverlapAddNodlet.h"

#include "model/context/DSPInfo.h"

#include <algorithm>

namespace tarvik {

void OverlapAddNodlet::allocateRing()
{
    const uint32_t n = fftSize();
    // Twice N, because the shift in addFrame() reads up to N + hop; the upper half stays zero and
    // feeds silence in behind the last frame.
    overlapBuffer_.assign(2 * static_cast<size_t>(n), 0.0);
    outputRing_.assign(n, 0.0);
}

void OverlapAddNodlet::clearRing()
{
    std::fill(overlapBuffer_.begin(), overlapBuffer_.end(), 0.0);
    std::fill(outputRing_.begin(), outputRing_.end(), 0.0);
    armed_ = running_ = frameDue_ = false;
    framesSinceArm_ = readPosition_ = writePosition_ = 0;
}

void OverlapAddNodlet::frameTick(uint64_t stamp)
{
    if (stamp % fftSize() == 0) {
        armed_ = running_ = frameDue_ = true;
        framesSinceArm_ = readPosition_ = writePosition_ = 0;
    } else if (stamp % hopSize() == 0 && running_) {
        frameDue_ = true;
    }
}

void OverlapAddNodlet::connectionStateChanged(int32_t direction, int32_t, bool disconnected)
{
    if (!disconnected)
        return;
    bool anyInput = false;
    for (const PinInfo& pin : inputPins())
        anyInput = anyInput || pin.connections > 0;
    if (direction == 1 || !anyInput)
        clear();
}

void OverlapAddNodlet::addFrame(const Sample* frame, double gain, const Sample* finish)
{
    const uint32_t n = fftSize();
    const uint32_t hop = hopSize();
    const float* w = window();
    for (uint32_t i = 0; i < n; ++i)
        overlapBuffer_[i] += gain * frame[i] * static_cast<double>(w[i]);
    // The first hop is final, since later frames start beyond it. finish scales just the copy in
    // the ring.
    for (uint32_t i = 0; i < hop && writePosition_ + i < n; ++i)
        outputRing_[writePosition_ + i] = finish ? overlapBuffer_[i] * finish[i] : overlapBuffer_[i];
    writePosition_ += hop;
    std::copy(overlapBuffer_.begin() + hop, overlapBuffer_.begin() + n + hop, overlapBuffer_.begin());
    // After O frames the ring is full: with N = 1024 and O = 4, writes start at 0, 256, 512, 768,
    // then 0 again.
    if (++framesSinceArm_ >= overlap())
        writePosition_ = framesSinceArm_ = 0;
}

void OverlapAddNodlet::readOut(Sample* y, uint32_t count)
{
    frameDue_ = armed_ = false;
    if (outputRing_.empty()) {
        std::fill(y, y + count, 0.0);
        return;
    }
    const uint32_t n = fftSize();
    for (uint32_t t = 0; t < count; ++t) {
        if (readPosition_ >= n)
            readPosition_ = 0;
        y[t] = outputRing_[readPosition_++];
    }
}

} // namespace tarvik
