#pragma once
#include "model/module/Nodlet.h"

namespace tarvik {

// "Smoother": a one-pole low-pass that follows a step of its input to within
// 1 % in "Time" milliseconds. Runs block by block and step by step.
//
// Threads: process and processSample on the processing thread;
// parameterChanged writes the coefficient (a double) on the thread that sets
// "Time"; stop and dspInfoChanged on the GUI thread while processing is
// stopped.
class Smoother : public Nodlet {
public:
    Smoother();

    void dspInfoChanged() override;
    void process() override;
    void stop() override;
    void processSample() override;
    void parameterChanged(int id, Parameter* p) override;

    double coefficient() const { return coefficient_; }
    double state() const { return state_; }

private:
    void updateCoefficient();

    double coefficient_ = 0.0;
    double state_ = 0.0;
};

} // namespace tarvik
