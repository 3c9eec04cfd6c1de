#pragma once
#include "modules/spectral/OverlapAddNodlet.h"

#include "model/module/Sample.h"

#include <vector>

namespace tarvik {

// "iFFT": phase-vocoder resynthesis. For every frame of a block it advances
// each bin's phase by the bin's frequency over one hop, builds the spectrum,
// transforms it back and overlap-adds it (windowed, gain 2 / O). Bins 1 and
// up whose frequency is exactly 0 Hz (or not a number) are muted.
//
// Each finished sample is divided by what analysis and synthesis windows
// (the same kind, as the FFT module analyses with by default) gave it over
// the O frames that cover it, so FFT -> iFFT gives its input back, delayed
// by latency(), at every overlap: the plain window sum rises and falls once
// per hop, which put sidebands at the hop rate around every partial. Where
// the windows all but vanish (a tapered window without overlap) the division
// is bounded and those samples come back attenuated.
class iFFT : public OverlapAddNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.iFFT";
    enum InPin { FrequencyIn = 0, MagnitudeIn = 0 };

    iFFT();

    void process() override;
    // Samples the output lags the analysed input by, fed by an FFT module of
    // the same settings: N - H, or N when a block is shorter than a hop (a
    // frame completed inside a block is synthesised at the next boundary).
    uint32_t latency() const;

protected:
    void allocate() override;
    void clear() override;

private:
    void synthesiseFrame(const float* magnitude, const float* frequency);
    // finish_[i] = 1 / (the round trip's window gain at hop position i).
    void computeFinish();

    std::vector<float> magnitudeCopy_;
    std::vector<float> frequencyCopy_;
    std::vector<Sample> accumulatedPhase_;
    std::vector<Sample> spectrum_;
    std::vector<Sample> ifftOutput_;
    std::vector<Sample> scratch_;
    std::vector<Sample> finish_;
};

} // namespace tarvik
