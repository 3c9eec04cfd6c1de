#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/params/ParameterRamp.h"
#include "model/module/TypeIdFor.h"

namespace tarvik {

// Multiplies a stereo pair by one factor, "Amplitude", which the gain
// follows along the parameter ramp. The limited form ("com.tarvik.Gain")
// reaches +10 dB; the unlimited form ("com.tarvik.GainUnlimited") allows up
// to +100 dB, its control spanning up to +15 dB. Runs block by block and
// step by step.
//
// Threads: parameterChanged on the thread that sets the parameter (it only
// publishes a new ramp target); process and processSample on the
// processing thread; initialize, dspInfoChanged and postLoad (which find
// the shared fade-in for the value, ParameterRamp::prepareFade) while no
// block runs it.
class Gain : public DeclaredNodlet {
public:
    // By whether it is the unlimited form.
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.Gain"}, {true, "com.tarvik.GainUnlimited"}};
    enum Pin { Left, Right };
    enum Param { Amplitude };

    static constexpr double kLimitedMax = 3.1622776601683795;   // +10 dB
    static constexpr double kUnlimitedMax = 100000.0;           // +100 dB
    static constexpr double kUnlimitedRangeMax = 5.623413251903491;  // +15 dB

    explicit Gain(bool unlimited = false);

    void initialize() override;
    void dspInfoChanged() override;
    void postLoad() override;
    void process() override;
    void processSample() override;

    bool isUnlimited() const { return unlimited_; }
    // The gain applied to the next sample. Processing thread (or tests).
    double currentGain() const { return ramp_.current(); }
    uint32_t rampLength() const { return ramp_.length(); }

private:
    // The most ramp gains process() computes at once (on its stack).
    static constexpr uint32_t kRampChunk = 512;

    void applyRampLength();
    // A block along the ramp. Out of line: its gains' room on the stack
    // (4 KB, aligned) is not reserved by a steady block's call.
    [[gnu::noinline]] void processRamp(Sample* y0, Sample* y1, const Sample* x0, const Sample* x1, uint32_t n,
                                       bool wide);

    bool unlimited_;
    // All that a steady block's process() reads of its own, on one cache
    // line (a ramp's shared fade follows on the next).
    alignas(64) ParameterRamp ramp_;
};

} // namespace tarvik
