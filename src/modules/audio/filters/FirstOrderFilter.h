#pragma once
#include "model/module/Sample.h"

#include <cstdint>

namespace tarvik {

// The six first-order filters of the basic filter module, with a corner
// frequency read anew for every sample: 0 one-pole HP, 1 one-pole LP,
// 2 one-zero HP, 3 one-zero LP, 4 one-pole-one-zero HP (bilinear),
// 5 one-pole-one-zero LP (bilinear).
//
// Frequencies are limited to 0..half the sample rate (not a number counts
// as 0) and a signal sample that is not finite enters as 0, so the states
// always stay finite.
//
// Threads: process, step, setKind and reset on the processing thread
// (plain members); setSampleRate and reset also while no block runs.
class FirstOrderFilter {
public:
    static constexpr int32_t kKindCount = 6;

    void setSampleRate(double sampleRate);
    // Selects a kind and restarts from zero states.
    void setKind(int32_t kind);
    int32_t getKind() const { return kind_; }
    void reset();

    // One block: x the signal, f the frequency in Hz, y the output. A kind
    // outside 0..5 writes nothing.
    void process(const Sample* x, const Sample* f, Sample* y, uint32_t count);
    // One step of step-by-step evaluation. Kind 3 limits its frequency in
    // radians here (above a quarter and below half the rate), where the block
    // form limits it in Hz from below only; kind 4 computes its coefficient
    // every step.
    Sample step(Sample x, Sample f);

    Sample outputState() const { return sy_; }
    Sample inputState() const { return sx_; }
    // Times kind 4 computed its coefficient (tests show the caching).
    uint64_t coefficientCount() const { return coefficientCount_; }

private:
    double clampFrequency(double f) const;
    // One block of the kind from the states given; Guarded: a signal sample
    // that is not finite enters as 0.
    template <bool Guarded>
    void blockLoop(int32_t kind, const Sample* x, const Sample* f, Sample* y, uint32_t count, Sample& sy,
                   Sample& sx);
    // Its parts: kinds 0 and 1 (output state), 2 and 3 (input state), 4 and 5 (both).
    template <bool Guarded>
    void onePoleLoop(int32_t kind, const Sample* x, const Sample* f, Sample* y, uint32_t count, Sample& sy);
    template <bool Guarded>
    void oneZeroLoop(int32_t kind, const Sample* x, const Sample* f, Sample* y, uint32_t count, Sample& sx);
    template <bool Guarded>
    void bilinearLoop(int32_t kind, const Sample* x, const Sample* f, Sample* y, uint32_t count, Sample& sy,
                      Sample& sx);
    template <class Coefficient, class Kernel>
    void spans(const Sample* f, uint32_t count, Coefficient&& coefficient, Kernel&& kernel);
    Sample run(int32_t kind, Sample x, double f, bool stepwise, bool& haveA, double& lastF, double& a);

    int32_t kind_ = 0;
    Sample sy_ = 0;
    Sample sx_ = 0;
    double sampleRate_ = 44100.0;
    double period_ = 1.0 / 44100.0;
    uint64_t coefficientCount_ = 0;
};

} // namespace tarvik
