#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/delays/DampedComb.h"

namespace tarvik {

// "Comb Filter": a feedback comb with a low-pass in its loop; the delay in
// milliseconds (0..1000, whole samples) comes from input 1, feedback and
// damping from parameters. Runs block by block and step by step.
//
// Threads: process and processSample on the processing thread, which takes
// changed feedback and damping into the comb at its block or step start;
// parameterChanged only marks them changed, on the thread that sets them;
// initialize, dspInfoChanged and start on the GUI thread while processing is
// stopped.
class CombFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.CombFilter";
    enum Pin { Signal, DelayTime };
    enum OutPin { Output };
    enum Param { Feedback, Dampening };

    CombFilter();

    void initialize() override;
    void dspInfoChanged() override;
    void start() override;
    void process() override;
    void processSample() override;

    const DampedComb& comb() const { return comb_; }

private:
    void takeParameters();

    DampedComb comb_;
    ChangeFlags changed_;
};

} // namespace tarvik
