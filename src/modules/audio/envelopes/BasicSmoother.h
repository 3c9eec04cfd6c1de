#pragma once
#include "model/module/DeclaredNodlet.h"

namespace tarvik {

// "Smoother (basic)": the smoother with its time in samples taken from
// input 1 at every sample (the coefficient is recomputed when it changes).
// Negative times count as 0 (the output follows the input). No parameters,
// no window; the state survives stop and DSP changes.
//
// Threads: process and processSample on the processing thread.
class BasicSmoother : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Smoother.basic";
    enum Pin { Signal, Time };
    enum OutPin { Output };

    BasicSmoother();

    void process() override;
    void processSample() override;

    double coefficient() const { return coefficient_; }
    double state() const { return state_; }

private:
    double smooth(Sample x, Sample time);

    double coefficient_ = 0.0;
    double state_ = 0.0;
    double cachedTime_ = 0.0;
};

} // namespace tarvik
