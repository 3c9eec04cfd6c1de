#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/params/ParameterPath.h"

#include <cstdint>

namespace tarvik {

// "Linear Feedback Shift Register": a 32-bit register clocked every P
// samples (P from input 0; 0 counts as 1, a negative P never clocks). Each
// clock feeds the parity of the active tap bits back into one end while the
// register shifts towards the other; the lowest "Length" bits leave as
// 0.0/1.0 on outputs 0..31, showing the register as of the last clock
// (before that clock's fed-back bit). A positive sample on input 1 reloads
// the reset value: bit Length-1 alone when shifting right, "LeftResetVal"
// when shifting left.
//
// A change of a tap, "Length", "Direction" or "LeftResetVal" restarts the
// register from its reset value. Changing the direction alone keeps the
// reset value it had (after right to left, still 1 << (Length-1)) until
// "LeftResetVal" changes or every parameter is applied again.
//
// Threads: parameterChanged on any thread marks what changed; the
// processing thread applies the marks at its next block or step (the
// register, taps and outputs belong to it alone).
class LFSR : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.LFSR";
    static constexpr int kBits = 32;
    enum Pin { Period, Reset };
    // Parameters 0..31 are the taps ("Tap Active %2d").
    enum Param { Length = 32, Direction = 33, LeftResetValue = 34 };

    LFSR();

    void nameConnectors() override;
    void process() override;
    void processSample() override;

    uint32_t state() const { return state_; }

private:
    enum Change : uint32_t { LengthChanged = 1, DirectionChanged = 2, ResetChanged = 4, TapsChanged = 8 };

    // Takes the marked changes: re-reads what they name, the taps, and
    // restarts the register.
    void applyChanges();
    void clock();
    // The period input of one sample.
    void takePeriod(Sample p);
    void takeReset(Sample r);
    // Counts one sample; clocks when the period is reached.
    void advance();

    ChangeFlags changes_;
    int64_t period_ = 0;
    uint64_t counter_ = 0;
    // No input gives this, so the first sample always takes its period
    // (an input of 0 then clocks on every sample, as 0 counts as 1).
    int64_t lastPeriod_ = INT64_MIN;
    int64_t length_ = 0;
    uint32_t state_ = 0;
    uint32_t feedbackBit_ = 0;
    uint32_t tapCount_ = 0;
    uint32_t taps_[kBits] = {};
    uint32_t resetValue_ = 1;
    bool shiftRight_ = true;
    float bits_[kBits] = {};
};

} // namespace tarvik
