#pragma once
#include "model/module/Nodlet.h"

#include <atomic>

namespace tarvik {

// Narrows a stereo pair towards mono: each output takes its own input with
// the direct gain w/2 + 1/2 and the other input with the opposite gain
// (1 - w)/2, w the "Width" from 0 (mono mix) to 1 (unchanged). No glide.
// Block and step paths.
//
// Threads: parameterChanged on any thread (two relaxed stores; a block may
// mix the old and the new width while they are written); process and
// processSample on the processing thread.
class StereoSqueezer : public Nodlet {
public:
    StereoSqueezer();

    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;
    void processSample() override;

    double directGain() const { return direct_.load(std::memory_order_relaxed); }
    double oppositeGain() const { return opposite_.load(std::memory_order_relaxed); }

private:
    std::atomic<double> direct_{0.0};
    std::atomic<double> opposite_{0.0};
};

} // namespace tarvik
