#pragma once
#include "modules/spectral/FrameClockedNodlet.h"

#include "model/module/Sample.h"

#include <vector>

namespace tarvik {

// The synthesis side of the frame clock, shared by the resynthesising
// modules: armed at block stamps divisible by N, a frame due at every hop
// boundary while running; each synthesised frame is windowed and
// overlap-added, its first H finished samples go to an output ring that
// every block reads B samples from (zeros while cleared or never armed).
class OverlapAddNodlet : public FrameClockedNodlet {
public:
    // Clears when the output loses its last connection, or when an input
    // loses its last one while no other input has any.
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override;

protected:
    using FrameClockedNodlet::FrameClockedNodlet;

    void frameTick(uint64_t stamp) override;
    bool isRunning() const override { return running_; }

    // Buffers for the current settings (GUI thread) and their clearing.
    void allocateRing();
    void clearRing();
    // Whether frames are to be synthesised in this block.
    bool framesDue() const { return (armed_ || running_) && frameDue_ && !outputRing_.empty(); }
    // Overlap-adds gain x frame[n] x window[n] and moves one hop to the ring,
    // sample i of the hop times finish[i] when finish is given (H values).
    void addFrame(const Sample* frame, double gain, const Sample* finish = nullptr);
    // Ends the block's synthesis and writes the block's output samples.
    void readOut(Sample* y, uint32_t count);
    void startReadingOneHopLate()
    {
        if (readPosition_ == 0)
            readPosition_ = fftSize() - hopSize();
    }

private:
    std::vector<Sample> overlapBuffer_;
    std::vector<Sample> outputRing_;
    uint32_t readPosition_ = 0;
    uint32_t writePosition_ = 0;
    uint32_t framesSinceArm_ = 0;
    bool armed_ = false;
    bool running_ = false;
    bool frameDue_ = false;
};

} // namespace tarvik
