#pragma once
#include "model/module/Nodlet.h"
#include "modules/audio/filters/FirstOrderFilter.h"

namespace tarvik {

// "Basic Filter": a first-order filter of six kinds (one-pole, one-zero and
// one-pole-one-zero, each high- or low-pass) whose corner frequency comes
// sample by sample from input 1. Runs block by block and step by step.
//
// Threads: process and processSample on the processing thread;
// parameterChanged on the thread that sets "Type" (it writes the kind and
// clears the states, plain members, no lock); the rest on the GUI thread.
class BasicFilter : public Nodlet {
public:
    BasicFilter();

    void initialize() override;
    void dspInfoChanged() override;
    void nameConnectors() override;
    void parameterChanged(int id, Parameter* p) override;
    void start() override;
    void process() override;
    void processSample() override;

    const FirstOrderFilter& filter() const { return filter_; }

private:
    FirstOrderFilter filter_;
};

} // namespace tarvik
