#pragma once
#include "model/module/DeclaredNodlet.h"

#include <cstdint>

namespace tarvik {

// "Spectral CrossFader": blends the spectra A and B under "Fader", the
// magnitudes with an equal-power law, the frequencies linearly; 0 is A,
// 1 is B. No state: every block recomputes all frames.
class SpectralCrossFader : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralCrossFader";
    enum InPin { FrequencyA = 0, FrequencyB = 1, MagnitudeA = 0, MagnitudeB = 1 };
    enum Param : int32_t { ParamFader = 0 };

    SpectralCrossFader();

    void process() override;
};

} // namespace tarvik
