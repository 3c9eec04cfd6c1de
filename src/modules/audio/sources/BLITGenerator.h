#pragma once
#include "model/module/DeclaredNodlet.h"

#include <cstdint>
#include <memory>

namespace tarvik {

// "BLIT": places band-limited impulses at the two edges of a pulse wave of
// frequency f (input 0, once per block) and width w (input 2, once per
// block, 0.5 without a cable), at sub-sample precision, from a shared table
// of 128 sixteen-tap impulses. Output 0 gets +1 at every edge, output 1
// alternately -1 and +1; both are scaled sample by sample by input 1. Block
// processing only.
//
// Threads: process on the processing thread; initialize, dspInfoChanged and
// stop on the GUI thread while no block runs.
class BLITGenerator : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.BLIT";
    enum Pin { Frequency, Amplitude, Width };
    enum OutPin { Unipolar, Bipolar };

    static constexpr int kRows = 128;
    static constexpr int kTaps = 16;

    BLITGenerator();

    void dspInfoChanged() override;
    void nameConnectors() override;
    void process() override;
    void stop() override;
    void processSample() override {}
    void initialize() override;

    // The shared impulse table, kRows rows of kTaps, built on first use
    // (thread-safe) and read-only afterwards.
    static const double* impulseTable();

    // Adds one impulse of scale g at time t (0 <= t < block size) into a
    // work buffer of block size + kTaps values.
    static void addImpulse(double* buffer, double t, double g);

    double nextEdgeTime() const { return nextEdge_; }

private:
    void allocateBuffers();

    std::unique_ptr<double[]> work_;   // unipolar, then bipolar: 2 x (B + 16)
    std::unique_ptr<double[]> carry_;  // unipolar, then bipolar: 2 x 16
    uint32_t blockSize_ = 0;
    double nextEdge_ = 0.0;
    uint8_t half_ = 0;
    double levels_[2] = {0.0, 1.0};
    double partLengths_[2] = {0.0, 0.0};
};

} // namespace tarvik
