#pragma once
#include "model/module/Nodlet.h"

namespace tarvik {

// "Envelope Follower": rectifies its input and smooths it with a one-pole
// filter whose pole depends on the direction (attack while the input is above
// the envelope, release otherwise); output 1 is the activity gate.
// Runs block by block and step by step.
//
// Threads: process and processSample on the processing thread;
// parameterChanged writes one coefficient (a double) on the thread that sets
// "Attack" or "Release"; stop and dspInfoChanged on the GUI thread while
// processing is stopped.
class EnvelopeFollower : public Nodlet {
public:
    EnvelopeFollower();

    void dspInfoChanged() override;
    void nameConnectors() override;
    void process() override;
    void stop() override;
    void processSample() override;
    void parameterChanged(int id, Parameter* p) override;

    double attackCoefficient() const { return attack_; }
    double releaseCoefficient() const { return release_; }
    double envelope() const { return envelope_; }

private:
    double coefficientOf(int id);
    double follow(Sample x, double attack, double release);

    double attack_ = 0.0;
    double release_ = 0.0;
    double envelope_ = 0.0;
};

} // namespace tarvik
