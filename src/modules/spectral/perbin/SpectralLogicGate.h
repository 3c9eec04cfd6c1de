#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// Chooses, bin by bin, between a "true" and a "false" pair of frequency and
// magnitude streams by one of twelve comparisons or logical operators on two
// argument streams (frequency streams for `FrequencyLogicGate`, magnitude
// streams for `MagnitudeLogicGate`). Values move bit for bit. An operator
// outside the list leaves the outputs as they were.
class SpectralLogicGate : public DeclaredNodlet {
public:
    enum Param : int32_t { ParamOperator = 0 };
    enum Operator : int32_t {
        Less, LessOrEqual, Greater, GreaterOrEqual, Equal, Different,
        And, Or, Xor, Nand, Nor, Xnor, OperatorCount
    };

    // The operator's decision on argument bins l and r; NaN counts as zero
    // for the logical operators and as an unordered pair for comparisons.
    static bool decide(int32_t op, float l, float r);

    void process() override;

protected:
    SpectralLogicGate(const char* typeId, const char* name, SignalType argumentType);

private:
    SignalType arguments_;
};

class FrequencyLogicGate : public SpectralLogicGate {
public:
    static constexpr const char* kTypeId = "com.tarvik.FrequencyLogicGate";
    FrequencyLogicGate() : SpectralLogicGate(kTypeId, "Frequency Logic Gate", SignalFrequency) {}
};

class MagnitudeLogicGate : public SpectralLogicGate {
public:
    static constexpr const char* kTypeId = "com.tarvik.MagnitudeLogicGate";
    MagnitudeLogicGate() : SpectralLogicGate(kTypeId, "Magnitude Logic Gate", SignalMagnitude) {}
};

} // namespace tarvik
