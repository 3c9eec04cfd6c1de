#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/filters/FirstOrderFilter.h"

namespace tarvik {

// "Basic Filter": a first-order filter of six kinds (one-pole, one-zero and
// one-pole-one-zero, each high- or low-pass) whose corner frequency comes
// sample by sample from input 1. A new kind starts from zero states. Runs
// block by block and step by step.
//
// Threads: process and processSample on the processing thread, which owns
// the filter and takes a changed "Type" at its block or step start;
// parameterChanged only marks the type changed, on the thread that sets it;
// the rest on the GUI thread while no block runs.
class BasicFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicFilter";
    enum Pin { Signal, Frequency };
    enum OutPin { Output };
    enum Param { Type };

    BasicFilter();

    void initialize() override;
    void dspInfoChanged() override;
    void nameConnectors() override;
    void start() override;
    void process() override;
    void processSample() override;

    // Processing thread (or tests between blocks).
    const FirstOrderFilter& filter() const { return filter_; }

private:
    void takeType();

    FirstOrderFilter filter_;
    ChangeFlags typeChanged_;
};

} // namespace tarvik
