#pragma once
#include "modules/spectral/OverlapAddNodlet.h"

#include "model/module/Sample.h"

#include <vector>

namespace tarvik {

// "iFFT": phase-vocoder resynthesis. For every frame of a block it advances
// each bin's phase by the bin's frequency over one hop, builds the spectrum,
// transforms it back and overlap-adds it (windowed, gain 2 / O). Bins 1 and
// up whose frequency is exactly 0 Hz (or not a number) are muted.
class iFFT : public OverlapAddNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.iFFT";
    enum InPin { FrequencyIn = 0, MagnitudeIn = 0 };

    iFFT();

    void process() override;

protected:
    void allocate() override;
    void clear() override;

private:
    void synthesiseFrame(const float* magnitude, const float* frequency);

    std::vector<float> magnitudeCopy_;
    std::vector<float> frequencyCopy_;
    std::vector<Sample> accumulatedPhase_;
    std::vector<Sample> spectrum_;
    std::vector<Sample> ifftOutput_;
    std::vector<Sample> scratch_;
};

} // namespace tarvik
