#pragma once
#include "modules/spectral/FrameClockedNodlet.h"

#include "model/module/Sample.h"

#include <vector>

namespace tarvik {

// "FFT": the phase-vocoder analyser. Every hop of N / O samples it windows
// the last N input samples, transforms them and writes one magnitude frame
// (amplitudes) and one frequency frame (instantaneous frequencies from the
// phase difference to the previous frame) into the next output slot of the
// block. It is armed at every block stamp divisible by N and runs for O
// frames, so frames fall on the hop grid of absolute stamps; a missed block
// clears it until the next boundary.
class FFT : public FrameClockedNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.FFT";
    enum OutPin { FrequencyOut = 0, MagnitudeOut = 0 };

    FFT();

    void process() override;
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override;

protected:
    void allocate() override;
    void clear() override;
    void frameTick(uint64_t stamp) override;
    bool isRunning() const override { return running_; }

private:
    void analyseFrame(float* magnitude, float* frequency);

    std::vector<Sample> inputBuffer_;
    std::vector<Sample> windowedBuffer_;
    std::vector<Sample> spectrum_;
    std::vector<Sample> previousPhase_;
    std::vector<Sample> scratch_;
    uint32_t fillPosition_ = 0;
    uint32_t framesSinceArm_ = 0;
    bool armed_ = false;
    bool running_ = false;
};

} // namespace tarvik
