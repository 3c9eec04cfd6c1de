#pragma once
#include "model/module/DeclaredNodlet.h"

#include <cstdint>

namespace tarvik {

// Passes the bins whose value lies between "Bound 1" and "Bound 2" (either
// order, ends included) and sets the others to 0; a NaN bin passes. The
// bounds read at a block's start act from the next block: the magnitude gate
// tests the whole block against the previous bounds (so its first block is
// all zeros); the frequency gate sweeps the band across the bins of every
// frame from the previous bounds towards the new ones.
class MagnitudeGate : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.MagnitudeGate";
    enum Param : int32_t { ParamBound1 = 0, ParamBound2 = 1 };

    MagnitudeGate();
    void process() override;

private:
    float previous1_ = 0.0f, previous2_ = 0.0f;  // processing thread only
};

// Its bounds reach up to half the sample rate, refitted whenever the DSP
// settings change: a "Bound 2" above it comes down to it, whether it was set
// before (a read patch, new settings) or is set now, so a saved patch holds
// the bound the module works with and reads back the same.
class FrequencyGate : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.FrequencyGate";
    enum Param : int32_t { ParamBound1 = 0, ParamBound2 = 1 };

    FrequencyGate();
    void dspInfoChanged() override;
    void process() override;
    void initialize() override;
    // Any thread that sets a bound.

private:
    // "Bound 2" lowered to the Nyquist frequency when above it; true when it
    // was.
    bool lowerBound2ToNyquist();

    float previous1_ = 0.0f, previous2_ = 0.0f;  // processing thread only
};

} // namespace tarvik
