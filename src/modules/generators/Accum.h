#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>

namespace tarvik {

// "Accum": combines a running value with its input on every sample (+=, -=,
// *=, /=; a divisor within +-5e-10 leaves the value alone), resets it to the
// start value on a trigger of exactly 1.0 and, with the loop on, folds it
// into [low, high) from two bound inputs given in either order, reporting
// each fold on "Wrap Around". The first block takes the start value once;
// a module that only runs step by step starts from 0.
//
// Threads: processing owns the running value; the parameters are read at
// each block or step start (relaxed loads).
class Accum : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.Accum";
    enum Pin { Value, StartValue, ResetToStart, LowerBound, HigherBound };
    enum OutPin { AccumValue, WrapAround };
    enum Param { AccumulationType, LoopValues };
    enum Operation { Add, Subtract, Multiply, Divide };

    Accum();

    void process() override;
    void processSample() override;

    double runningValue() const { return value_; }
    // Folds v into [low, high) at once, however far outside it lies; true
    // when it moved. Equal bounds give the bound; a value that is not finite
    // becomes low, bounds that are not numbers leave it alone.
    static bool fold(double& v, double a, double b);

private:
    struct Settings {
        int operation;
        bool loop;
    };
    Settings settings() const;
    // One sample; returns the wrap flag.
    bool step(Settings s, Sample v, Sample start, Sample reset, Sample a, Sample b);

    double value_ = 0.0;
    bool startPending_ = true;
};

} // namespace tarvik
