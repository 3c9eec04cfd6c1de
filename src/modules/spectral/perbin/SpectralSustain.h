#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// A spectral hold pedal. In a block whose "Sustain Gate Input" is 1.0
// throughout, every bin keeps its loudest magnitude, decayed by "Magnitude
// multiplier" per block, with the frequency of that peak times "Frequency
// multiplier"; a louder input takes the bin over at once. Otherwise the
// spectrum passes unchanged. A 1.0 anywhere on "Reset Trigger Input" clears
// the held spectrum first. The held magnitudes live in the output frames,
// the held frequencies in a table of F x N floats.
class SpectralSustain : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.SpectralSustain";
    enum InPin { GateInput = 0, ResetInput = 1 };
    enum Param : int32_t { ParamMagnitude = 0, ParamFrequency = 1 };

    SpectralSustain();
    void dspInfoChanged() override;
    void process() override;
    void initialize() override;

private:
    void makeTable();

    std::vector<float> held_;  // [frame][bin]; empty when it could not be made
    uint32_t heldFrames_ = 0, heldBins_ = 0;
};

} // namespace tarvik
