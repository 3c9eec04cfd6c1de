#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>

namespace tarvik {

// "Envelope Follower": rectifies its input and smooths it with a one-pole
// filter whose pole depends on the direction (attack while the input is above
// the envelope, release otherwise); output 1 is the activity gate.
// Runs block by block and step by step.
//
// Threads: process and processSample on the processing thread;
// parameterChanged stores one coefficient (a relaxed atomic the next block or
// step takes) on the thread that sets "Attack" or "Release"; stop and
// dspInfoChanged on the GUI thread while processing is stopped.
class EnvelopeFollower : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.EnvelopeFollower";
    enum Pin { Signal };
    enum OutPin { Level, Gate };
    enum Param { Attack, Release };

    EnvelopeFollower();

    void dspInfoChanged() override;
    void process() override;
    void stop() override;
    void processSample() override;

    double attackCoefficient() const { return attack_.load(std::memory_order_relaxed); }
    double releaseCoefficient() const { return release_.load(std::memory_order_relaxed); }
    double envelope() const { return envelope_; }

private:
    double coefficientOf(int id) const;
    double follow(Sample x, double attack, double release);

    std::atomic<double> attack_{0.0};
    std::atomic<double> release_{0.0};
    double envelope_ = 0.0;
};

} // namespace tarvik
