#pragma once
#include "model/module/Nodlet.h"
#include "modules/audio/delays/DampedComb.h"

namespace tarvik {

// "Comb Filter": a feedback comb with a low-pass in its loop; the delay in
// milliseconds (0..1000, whole samples) comes from input 1, feedback and
// damping from parameters. Runs block by block and step by step.
//
// Threads: process and processSample on the processing thread;
// parameterChanged writes feedback and damping (plain doubles) on the thread
// that sets them; initialize, dspInfoChanged and start on the GUI thread
// while processing is stopped.
class CombFilter : public Nodlet {
public:
    CombFilter();

    void initialize() override;
    void dspInfoChanged() override;
    void nameConnectors() override;
    void parameterChanged(int id, Parameter* p) override;
    void start() override;
    void process() override;
    void processSample() override;

    const DampedComb& comb() const { return comb_; }

private:
    DampedComb comb_;
};

} // namespace tarvik
