#pragma once
#include "model/module/Nodlet.h"
#include "modules/audio/common/UniformRandom.h"

#include <cstdint>
#include <memory>

namespace tarvik {

// "Dither": requantises one signal to 1..24 bits, by truncation or with
// triangular dither and second-order error-feedback noise shaping, the
// dithered result clipped to [-1, 1]. Works in the graph's sample type.
//
// Threads: process and processSample on the processing thread (they share
// the random values and errors); parameterChanged on the thread that sets a
// parameter (plain members, no lock). The first random draw is one of the
// C library's process-wide rand(); it also seeds the module's own uniform
// generator, which the processing draws from without a process-wide lock.
class Dither : public Nodlet {
public:
    static constexpr int kDepthCount = 13;

    Dither();

    void process() override;
    void processSample() override;
    void parameterChanged(int id, Parameter* p) override;

    // Quantisation step of choice k: 2^(1 - bits of choice k).
    Sample stepOf(int32_t choice) const { return steps_[choice]; }
    int32_t bitDepth() const { return bits_; }

private:
    explicit Dither(int32_t firstDraw);
    Sample tick(Sample x);

    Sample r_;
    Sample rPrevious_ = 0;
    Sample e1_ = 0;
    Sample e2_ = 0;
    Sample steps_[kDepthCount];
    int32_t bits_ = 0;
    int32_t choice_ = 0;
    double shaping_ = 0.0;
    std::unique_ptr<UniformRandom> random_;
    bool truncate_ = false;
};

} // namespace tarvik
