#pragma once
#include "modules/spectral/SpectralRig.h"

#include <cstdint>
#include <vector>

namespace tarvik::test {

// Spectral input frames owned by a test and wired into a bench's module:
// every frame's magnitudes 0 and frequencies at the bins' centres until a
// test writes them.
template <class Bench>
class FedFrames {
public:
    explicit FedFrames(Bench& bench) : bench_(bench)
    {
        const size_t frames = bench.dsp->framesPerBlock;
        magnitude.assign(frames, std::vector<float>(bench.bins(), 0.0f));
        frequency.assign(frames, std::vector<float>(bench.bins(), 0.0f));
        clear();
        wire();
    }
    void clear()
    {
        for (size_t i = 0; i < magnitude.size(); ++i)
            for (uint32_t k = 0; k < bench_.bins(); ++k) {
                magnitude[i][k] = 0.0f;
                frequency[i][k] = bench_.dsp->binFrequencies[k];
            }
    }
    // One bin of one frame.
    void set(size_t frame, uint32_t bin, float m, float f)
    {
        magnitude[frame][bin] = m;
        frequency[frame][bin] = f;
    }
    void wire()
    {
        auto& m = bench_.module.magnitudePorts();
        auto& f = bench_.module.frequencyPorts();
        for (size_t i = 0; i < magnitude.size(); ++i) {
            if (!m.inputs().empty())
                m.in(0)[i] = magnitude[i].data();
            if (!f.inputs().empty())
                f.in(0)[i] = frequency[i].data();
        }
    }

    std::vector<std::vector<float>> magnitude;
    std::vector<std::vector<float>> frequency;

private:
    Bench& bench_;
};

} // namespace tarvik::test
