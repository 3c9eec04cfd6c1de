#pragma once
#include "model/module/Sample.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// Feedback comb with a fractional delay in samples (four-point cubic
// interpolation) and a one-pole low-pass in its loop whose cutoff comes with
// every sample: the loop of the second comb filter module.
//
// Inputs are limited before use: the delay to 0..65535 samples (a delay that
// is not a number keeps the last one), the cutoff to 0..half the sample rate
// (0, negative or not a number: no damping). The ring has a fixed capacity of
// 131072 samples, which covers every delay, so it never grows while
// processing. A signal sample that is not finite enters as 0.
//
// Threads: construction and setSampleRate on the GUI thread; process, step,
// clear and setFeedback on the processing thread.
class InterpolatingComb {
public:
    static constexpr uint32_t kCapacity = 131072;
    static constexpr double kMaxDelay = 65535.0;

    InterpolatingComb();

    void setSampleRate(double sampleRate);
    void setFeedback(double feedback) { feedback_ = feedback; }
    // Zeroes the ring and puts the write position back at its start.
    void clear();
    void resetDamping() { dampState_ = 0; }

    // x the signal, d the delay in samples, f the cutoff in Hz.
    void process(const Sample* x, const Sample* d, const Sample* f, Sample* y, uint32_t count);
    Sample step(Sample x, Sample d, Sample f);

private:
    std::vector<Sample> ring_;
    uint32_t write_ = kCapacity - 1;
    double feedback_ = 0.0;
    Sample dampState_ = 0;
    double period_ = 1.0 / 44100.0;
    double nyquist_ = 22050.0;
    double lastDelay_ = 0.0;
};

} // namespace tarvik
