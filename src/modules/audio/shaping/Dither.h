#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/common/UniformRandom.h"

#include <cstdint>
#include <memory>

namespace tarvik {

// "Dither": requantises one signal to 1..24 bits, by truncation or with
// triangular dither and second-order error-feedback noise shaping, the
// dithered result clipped to [-1, 1]. Works in the graph's sample type.
//
// Threads: process and processSample on the processing thread (they share
// the random values and errors) and read the parameters at each block or
// step; the getters on any thread. The first random draw is one of the C
// library's process-wide rand(); it also seeds the module's own uniform
// generator, which the processing draws from without a process-wide lock.
class Dither : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Dither";
    enum Pin { Signal };
    enum Param { FinalBitDepth, NoiseShaping, NoDither };

    static constexpr int kDepthCount = 13;

    Dither();

    void process() override;
    void processSample() override;

    // Quantisation step of choice k: 2^(1 - bits of choice k).
    Sample stepOf(int32_t choice) const { return steps_[choice]; }
    int32_t bitDepth() const { return settings().bits; }

private:
    struct Settings {
        int32_t choice;
        int32_t bits;
        double shaping;
        bool truncate;
    };

    explicit Dither(int32_t firstDraw);
    Settings settings() const;
    Sample tick(Sample x, const Settings& s);

    Sample r_;
    Sample rPrevious_ = 0;
    Sample e1_ = 0;
    Sample e2_ = 0;
    Sample steps_[kDepthCount];
    std::unique_ptr<UniformRandom> random_;
};

} // namespace tarvik
