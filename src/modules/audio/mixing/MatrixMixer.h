#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/params/ParameterRamp.h"
#include "model/module/TypeIdFor.h"

#include <vector>

namespace tarvik {

// Mixes n inputs into n outputs through an n x n matrix of gains, one
// parameter per cell (" In i Out o", id (o - 1) + n (i - 1)), each following
// its parameter along the parameter ramp. The stereo form routes n pairs to
// n pairs, left to left and right to right. Runs block by block and step by
// step. Its module window holds its own knob panel (made by the GUI library).
//
// Threads: parameterChanged on the thread that sets a cell (it publishes a
// ramp target); process and processSample on the processing thread;
// initialize and dspInfoChanged while no block runs.
class MatrixMixer : public DeclaredNodlet {
public:
    // By size and whether it is stereo.
    static constexpr TypeIdFor<std::pair<uint32_t, bool>> kTypeIds[] = {{{4u, true}, "com.tarvik.MatrixMixerS_4"},
                                                                        {{4u, false}, "com.tarvik.MatrixMixer_4"},
                                                                        {{8u, true}, "com.tarvik.MatrixMixerS_8"},
                                                                        {{8u, false}, "com.tarvik.MatrixMixer_8"},
                                                                        {{16u, true}, "com.tarvik.MatrixMixerS_16"},
                                                                        {{16u, false}, "com.tarvik.MatrixMixer_16"}};
    // Cell (input i, output o), both 0-based, has id o + n i.
    enum Param { FirstCell = 0 };

    static constexpr double kMaxGain = 3.1622776601683795;  // +10 dB

    MatrixMixer(uint32_t size, bool stereo);

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;
    void processSample() override;

    uint32_t getSize() const { return n_; }
    bool isStereo() const { return stereo_; }
    // Cell parameter id for 0-based input and output.
    int32_t cellId(uint32_t input, uint32_t output) const
    {
        return FirstCell + static_cast<int32_t>(output + n_ * input);
    }
    // The gain applied to the next sample of a cell. Processing thread (or tests).
    double cellGain(uint32_t input, uint32_t output) const { return cells_[input * n_ + output].current(); }
    uint32_t rampLength() const { return rampLength_; }

private:
    uint32_t n_;
    bool stereo_;
    uint32_t rampLength_;
    std::vector<ParameterRamp> cells_;  // [input * n + output]
};

} // namespace tarvik
