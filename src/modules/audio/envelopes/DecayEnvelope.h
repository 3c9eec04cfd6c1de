#pragma once
#include "model/module/Sample.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// One-shot exponential decay: every non-zero trigger sample sets the level to
// 1, which then falls by a constant factor per sample; the activity gate is 1
// while the level after the sample is above 0.0001. A trigger sample that is
// not a number does not trigger.
//
// Threads: process and step on the processing thread; setCoefficient from
// any thread (a relaxed atomic, taken at the next block or step); reset while
// no block runs.
class DecayEnvelope {
public:
    // The coefficient for a decay to 1 % in (ms + 1) milliseconds; a negative
    // or not-a-number time counts as 0.
    static double coefficientFor(double ms, double samplesPerMs);

    void setCoefficient(double c) { coefficient_.store(c, std::memory_order_relaxed); }
    double coefficient() const { return coefficient_.load(std::memory_order_relaxed); }
    void reset() { level_ = 0; }
    double level() const { return level_; }

    void process(const Sample* trigger, Sample* envelope, Sample* gate, uint32_t count);
    void step(Sample trigger, Sample& envelope, Sample& gate);

private:
    void tick(Sample trigger, double coefficient, Sample& envelope, Sample& gate);

    double level_ = 0.0;
    std::atomic<double> coefficient_{0.0};
};

} // namespace tarvik
