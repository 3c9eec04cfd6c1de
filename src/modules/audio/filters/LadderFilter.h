#pragma once
#include "model/module/DeclaredNodlet.h"

namespace tarvik {

// "Ladder Filter": a nonlinear model of the four-stage transistor ladder low
// pass (a tanh at every stage input, cutoff tuning and resonance
// compensation polynomials, two passes per sample, half-sample averaging of
// the feedback). Cutoff in Hz from input 1, resonance 0..1 from input 2,
// sample by sample (the tuning is computed again only where they move). The
// state is never reset: a ringing filter resumes after stop and start. A
// non-finite input sample enters as 0, and a state that stops being finite
// is cleared.
//
// Threads: process and processSample on the processing thread; the rest on
// the GUI thread while no block runs.
class LadderFilter : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.LadderFilter";
    enum Pin { Signal, Cutoff, Resonance };
    enum OutPin { Output };

    LadderFilter();

    void nameConnectors() override;
    void process() override;
    void processSample() override;

private:
    // Stage gain and feedback for a cutoff and resonance from the inputs.
    struct Tuning {
        double tune = 0, feedback = 0;
    };
    Tuning tuning(double cutoffHz, double resonance) const;
    double tick(double x, const Tuning& tuning);

    double d_[6] = {};
};

} // namespace tarvik
