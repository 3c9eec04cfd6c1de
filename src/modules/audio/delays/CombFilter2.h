#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/delays/InterpolatingComb.h"

namespace tarvik {

// "Comb Filter 2": a feedback comb with a fractional delay in samples
// (input 1, 0..65535) and a loop low-pass whose cutoff comes from input 2;
// feedback from a parameter. Runs block by block and step by step. Its ring
// is made with the module and never grows; stop clears it, so a start after
// a stop begins from silence while a start alone keeps the tail.
//
// Threads: process and processSample on the processing thread, which takes a
// changed feedback into the comb at its block or step start;
// parameterChanged only marks it changed, on the thread that sets it;
// initialize, dspInfoChanged, start and stop on the GUI thread while
// processing is stopped.
class CombFilter2 : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.CombFilter2";
    enum Pin { Signal, DelayLength, Cutoff };
    enum OutPin { Output };
    enum Param { Feedback };

    CombFilter2();

    void initialize() override;
    void dspInfoChanged() override;
    void nameConnectors() override;
    void start() override;
    void stop() override;
    void process() override;
    void processSample() override;

private:
    void takeParameters();

    InterpolatingComb comb_;
    ChangeFlags changed_;
};

} // namespace tarvik
