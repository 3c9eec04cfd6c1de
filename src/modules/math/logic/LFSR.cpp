/*
 * Generates bit patterns by shifting a 32-bit word and feeding the parity of chosen taps back in.
 * Parameter callbacks only mark changes; process() and processSample() begin with applyChanges(),
 * which rebuilds the derived values and restarts the register. Each sample emits bits_ before its
 * period and reset inputs are taken, so a clock shows on the outputs one sample later.
 */
#include "modules/math/logic/LFSR.h"

#include "modules/audio/common/ModuleMath.h"

#include <cmath>
#include <cstdio>

namespace tarvik {

LFSR::LFSR()
{
    declare(kTypeId, "Linear Feedback Shift Register").addFlags(FlagStepByStep);
    pins(SignalSample, 2, kBits);
    char name[32];
    for (int t = 0; t < kBits; ++t) {
        std::snprintf(name, sizeof name, "Tap Active %2d", t);
        boolParam(t, name).onChange([this] { changes_.mark(TapsChanged); });
    }
    intParam(Length, "Length").range(1, 32).value(32).unit("").curve(Parameter::CurveIntegerSteps).onChange([this] {
        changes_.mark(LengthChanged);
    });
    intParam(Direction, "Direction").range(0, 1).value(0).unit("").curve(Parameter::CurveIntegerSteps).onChange([this] {
        changes_.mark(DirectionChanged);
    });
    intParam(LeftResetValue, "LeftResetVal")
        .range(1, 2147483647)
        .value(8388600)
        .unit("")
        .curve(Parameter::CurveIntegerSteps)
        .onChange([this] { changes_.mark(ResetChanged); });
}

void LFSR::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    inputPins()[Period].name = "Period [1, ...] in samples";
    inputPins()[Reset].name = "Reset Trigger";
    char name[40];
    for (size_t j = 0; j < outputPins().size() && j < size_t(kBits); ++j) {
        std::snprintf(name, sizeof name, "%s %u", "Current LFSR bit ", unsigned(j));
        outputPins()[j].name = name;
    }
}

void LFSR::applyChanges()
{
    const uint32_t marks = changes_.take();
    if (!marks)
        return;
    if (marks & LengthChanged)
        length_ = param(Length).integer();
    if (marks & DirectionChanged)
        shiftRight_ = param(Direction).integer() == 0;
    if (marks & ResetChanged) {
        // Rounds to the nearest integer; a result outside 1..2147483647 becomes 1, so the register
        // does not restart from zero.
        const double v = std::floor(param(LeftResetValue).value() + 0.5);
        resetValue_ = v >= 1.0 && v <= 2147483647.0 ? static_cast<uint32_t>(v) : 1u;
    }
    if (length_ < 1 || length_ > kBits)
        length_ = length_ < 1 ? 1 : kBits;
    tapCount_ = 0;
    for (int t = 0; t < kBits; ++t)
        if (param(t).flag())
            taps_[tapCount_++] = 1u << t;
    // Shifting right with Length 4 gives 1 << 3 = 8 as both reset value and feedback bit,
    // replacing a value taken just above. Shifting left, feedback enters at bit 0.
    if (shiftRight_) {
        resetValue_ = 1u << (length_ - 1);
        feedbackBit_ = resetValue_;
    } else {
        feedbackBit_ = 1;
    }
    state_ = resetValue_;
    for (float& b : bits_)
        b = 0.0f;
}

void LFSR::clock()
{
    // The parity is taken before the shift, while the taps still refer to the old word. Shifting
    // right with Length 4, taps 0 and 1 and state 0001, the parity is 1, bits_ shows the shifted
    // 0000, and the state ends as 1000.
    uint32_t feedback = 0;
    for (uint32_t i = 0; i < tapCount_; ++i)
        feedback ^= (state_ & taps_[i]) != 0 ? 1u : 0u;
    state_ = shiftRight_ ? state_ >> 1 : state_ << 1;
    for (int64_t j = 0; j < length_; ++j)
        bits_[j] = (state_ >> j) & 1u ? 1.0f : 0.0f;
    if (feedback)
        state_ |= feedbackBit_;
    counter_ = 0;
}

void LFSR::takePeriod(Sample p)
{
    const int64_t period = ModuleMath::toInt32(p);
    // A new period keeps the running count unless that has already reached it. advance() tests for
    // equality, so a count of 60 would run past a new period of 50; it restarts at 0 instead.
    if (period != lastPeriod_) {
        period_ = period == 0 ? 1 : period;
        lastPeriod_ = period_;
        if (counter_ >= static_cast<uint64_t>(period_))
            counter_ = 0;
    }
}

void LFSR::takeReset(Sample r)
{
    if (r > 0) {
        state_ = resetValue_;
        counter_ = 0;
    }
}

void LFSR::advance()
{
    if (++counter_ == static_cast<uint64_t>(period_))
        clock();
}

void LFSR::process()
{
    applyChanges();
    const Sample* period = in(Period);
    const Sample* reset = in(Reset);
    Sample* outs[kBits];
    for (int j = 0; j < kBits; ++j)
        outs[j] = out(j);
    const uint32_t n = blockSize();
    for (uint32_t k = 0; k < n; ++k) {
        for (int64_t j = 0; j < kBits; ++j)
            outs[j][k] = j < length_ ? static_cast<Sample>(bits_[j]) : Sample(0);
        takePeriod(period[k]);
        takeReset(reset[k]);
        advance();
    }
}

void LFSR::processSample()
{
    applyChanges();
    for (int64_t j = 0; j < kBits; ++j)
        stepOut(int(j)) = j < length_ ? static_cast<Sample>(bits_[j]) : Sample(0);
    // Taken in the opposite order to process() with the same result, as both can only set the
    // counter to 0, which is below every period.
    takeReset(stepIn(Reset));
    takePeriod(stepIn(Period));
    advance();
}

} // namespace tarvik
