#pragma once
#include <atomic>
#include "modules/spectral/OverlapAddNodlet.h"

#include "model/module/Sample.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// "Spectral Resynthesizer": one table oscillator per bin, all playing the
// chosen waveform at their bin's frequency and magnitude. Each frame is N
// samples long; frames are windowed and overlap-added on the hop grid, and
// the output trails them by one hop. A bin at 0 Hz repeats the bin before
// it; a magnitude of 0.00004 or less is silent and keeps its phase.
class SpectralResynthesizer : public OverlapAddNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralResynthesizer";
    enum InPin { FrequencyIn = 0, MagnitudeIn = 0 };
    enum Param : int32_t { ParamWaveType = 0, ParamWindow = 1 };

    SpectralResynthesizer();

    void process() override;

protected:
    void allocate() override;
    void clear() override;

private:
    void synthesiseFrame(const float* magnitude, const float* frequency);

    std::atomic<int32_t> waveType_{0};
    std::vector<float> magnitudeCopy_;
    std::vector<float> frequencyCopy_;
    std::vector<uint16_t> oscillatorPhase_;
    std::vector<uint16_t> oscillatorIncrement_;
    std::vector<Sample> frameBuffer_;
};

} // namespace tarvik
