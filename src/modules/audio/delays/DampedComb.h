#pragma once
#include "model/module/Sample.h"

#include <cstdint>
#include <vector>

namespace tarvik {

// Feedback comb with a one-pole low-pass in its loop and a whole-sample
// delay given in milliseconds (0..1000): the loop of the comb filter module.
// The ring holds one second; a delay time under one sample gives 2 samples,
// a time of the ring length or more in samples gives the ring length minus
// one. A delay time that is not a number is ignored (the delay stays), and a
// signal sample that is not finite enters as 0.
//
// Threads: setSampleRate allocates and runs on the GUI thread while
// processing is stopped; process, step and clear on the processing thread;
// the feedback and damping setters on the processing thread.
class DampedComb {
public:
    // Builds a new zeroed ring of one second (11028 samples at 11,025 Hz),
    // resets the damping state, ring index and last delay time. The delay
    // length is kept.
    void setSampleRate(uint32_t intSampleRate, double sampleRate);
    // Zeroes the ring only.
    void clear();
    void setFeedback(double feedback) { feedback_ = feedback; }
    void setDamping(double damping)
    {
        damping_ = damping;
        undamped_ = 1.0 - damping;
    }

    // One block; the delay time t (ms) is read at samples 0, 8, 16, ...
    void process(const Sample* x, const Sample* t, Sample* y, uint32_t count);
    // One step; the delay time is read every step.
    Sample step(Sample x, Sample t);

    uint32_t ringLength() const { return static_cast<uint32_t>(ring_.size()); }
    int32_t delayLength() const { return length_; }
    int32_t ringIndex() const { return index_; }

private:
    void readDelayTime(Sample t);
    Sample tick(Sample x);

    std::vector<Sample> ring_;
    double samplesPerMs_ = 0.0;
    double feedback_ = 0.0;
    Sample dampState_ = 0;
    double damping_ = 0.0;
    double undamped_ = 1.0;
    double lastDelayTime_ = -1.0;
    bool haveDelay_ = false;
    int32_t length_ = 0;
    int32_t index_ = 0;
};

} // namespace tarvik
