#pragma once
#include "modules/spectral/FrameClockedNodlet.h"

#include "model/module/Sample.h"

#include <vector>

namespace tarvik {

// "iFFT": phase-vocoder resynthesis. For every frame of a block it advances
// each bin's phase by the bin's frequency over one hop, builds the spectrum,
// transforms it back, windows it and overlap-adds it; each finished hop goes
// to an output ring that every block reads B samples from. It is armed at
// block stamps divisible by N and marks every hop boundary as due while it
// runs; a cleared or never-armed module outputs silence.
class iFFT : public FrameClockedNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.iFFT";
    enum InPin { FrequencyIn = 0, MagnitudeIn = 0 };

    iFFT();

    void process() override;
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override;

protected:
    void allocate() override;
    void clear() override;
    void frameTick(uint64_t stamp) override;
    bool isRunning() const override { return running_; }

private:
    void synthesiseFrame(const float* magnitude, const float* frequency);

    std::vector<float> magnitudeCopy_;
    std::vector<float> frequencyCopy_;
    std::vector<Sample> accumulatedPhase_;
    std::vector<Sample> spectrum_;
    std::vector<Sample> ifftOutput_;
    std::vector<Sample> overlapBuffer_;
    std::vector<Sample> outputRing_;
    std::vector<Sample> scratch_;
    uint32_t readPosition_ = 0;
    uint32_t writePosition_ = 0;
    uint32_t framesSinceArm_ = 0;
    bool armed_ = false;
    bool running_ = false;
    bool frameDue_ = false;
};

} // namespace tarvik
