#pragma once
#include "model/module/DeclaredNodlet.h"

namespace tarvik {

// "Spectral To Loudest Freq/Amp": the frequency and the magnitude of the
// loudest bin of the block (over every frame, earlier frame and lower bin
// winning ties) as two constant control signals. Bins whose frequency is
// not above 0 Hz never count; with no bin left both outputs are 0.
class SpectralToFreqAmp : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralToFreqAmp";
    enum InPin { Magnitude = 0, Frequency = 0 };  // one pin of each spectral type
    enum OutPin { FrequencyOut = 0, AmplitudeOut = 1 };

    SpectralToFreqAmp();

    void nameConnectors() override;
    void process() override;
};

} // namespace tarvik
