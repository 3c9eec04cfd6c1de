#pragma once
#include "model/module/TypeIdFor.h"
#include "modules/spectral/graph/SpectralUsingGraph.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// "Bin Delay": delays every bin of a magnitude and frequency stream together
// by its own number of frames, drawn as a curve on 0 .. 5000 (five seconds;
// value v is floor(v x L / 5000) frames for a line of L frames). The lines
// hold five seconds of frames; the power-of-two form rounds their length up
// to a power of two, the other ("Bin Delay (wrong)") keeps the unrounded
// length while it wraps positions with the mask L - 1, so its delays jump
// among the slots the mask reaches (kept for the patches that use it).
// Lines past the module memory limit (a short hop, a large FFT, a high
// rate) are not made, with a log line: the module is then silent.
//
// Threads: the delays are written where a bin changes (relaxed float
// stores) and read by process(); the lines belong to process() and are
// built while the module is not processed.
class SpectralBinDelay : public SpectralUsingGraph {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.SpectralBinDelay"},
                                                    {true, "com.tarvik.SpectralBinDelay2"}};

    explicit SpectralBinDelay(bool powerOfTwo = true);

    void initialize() override;
    void dspInfoChanged() override;
    void start() override;
    void parameterChanged(int id, Parameter* p) override;
    void process() override;

    void setBinValue(int bin, float value) override;
    float getDisplayMaximum() const override { return 5000.0f; }
    float getValueMaximum() const override { return 5000.0f; }

    uint32_t lineLength() const { return length_; }
    // The delay of bin b in frames as process() uses it.
    int32_t delayFrames(int bin) const;

private:
    void setDelay(int bin, float value);

    bool powerOfTwo_;
    uint32_t length_ = 0;
    uint32_t mask_ = 0;
    int64_t writeIndex_ = 0;
    float framesPerValue_ = 0.0f;
    std::vector<float> delays_;
    std::vector<float> frequencyLine_;
    std::vector<float> magnitudeLine_;
};

} // namespace tarvik
