/*
 * Runs an accumulator whose block and single-sample paths share step, which resets, combines and
 * then folds in that order. The running value is kept in double between calls, and only the output
 * copy is converted to Sample. A block reads the settings once, so a parameter change is heard
 * from the next block on.
 */
#include "modules/generators/Accum.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

Accum::Accum()
{
    declare(kTypeId, "Accum").addFlags(FlagStepByStep);
    pins(SignalSample, {"Value to Accum", "Start Value", "Reset to start", "Inclusive Lower Bound", "Exclusive Higher Bound"},
         {"Accum Value", "Wrap Around"});
    param(AccumulationType, "Accumulation Type").choices({"+=", "-=", "*=", "/="});
    boolParam(LoopValues, "Loop values between Low/High");
}

Accum::Settings Accum::settings() const
{
    return {std::clamp(param(AccumulationType).choice(), 0, 3), param(LoopValues).flag()};
}

bool Accum::fold(double& v, double a, double b)
{
    // Tested first because min and max give no usable order with a NaN.
    if (std::isnan(a) || std::isnan(b))
        return false;
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    if (low <= v && v < high)
        return false;
    // A zero width would be a division by zero further down.
    if (low == high) {
        v = low;
        return false;
    }
    const double width = high - low;
    // A NaN value fails the range test above and so ends here.
    if (!std::isfinite(v) || !std::isfinite(width)) {
        v = low;
        return true;
    }
    // Takes off whole widths in one go: in [2, 6) a value of 15 gives floor(13 / 4) = 3 and lands
    // on 3.
    v -= std::floor((v - low) / width) * width;
    // Rounding can leave it one width off at either end.
    if (v >= high)
        v -= width;
    if (v < low)
        v += width;
    if (!(low <= v && v < high))
        v = low;
    return true;
}

bool Accum::step(Settings s, Sample v, Sample start, Sample reset, Sample a, Sample b)
{
    // The reset comes before the operation, so a reset sample with start 5 and input 2 under +=
    // puts out 7, not 5.
    if (reset == Sample(1))
        value_ = start;
    switch (s.operation) {
    case Add: value_ += v; break;
    case Subtract: value_ -= v; break;
    case Multiply: value_ *= v; break;
    default:
        // A NaN divisor fails both comparisons and is skipped as well.
        if (v < -5e-10 || v > 5e-10)
            value_ /= v;
        break;
    }
    return s.loop && fold(value_, a, b);
}

void Accum::process()
{
    const Settings s = settings();
    // Later changes of the start input count only through the reset.
    if (startPending_) {
        value_ = in(StartValue)[0];
        startPending_ = false;
    }
    const uint32_t n = blockSize();
    Sample* y = out(AccumValue);
    Sample* wrap = out(WrapAround);
    for (uint32_t k = 0; k < n; ++k) {
        const bool wrapped =
            step(s, in(Value)[k], in(StartValue)[k], in(ResetToStart)[k], in(LowerBound)[k], in(HigherBound)[k]);
        y[k] = static_cast<Sample>(value_);
        wrap[k] = wrapped ? Sample(1) : Sample(0);
    }
}

void Accum::processSample()
{
    const bool wrapped = step(settings(), stepIn(Value), stepIn(StartValue), stepIn(ResetToStart), stepIn(LowerBound),
                              stepIn(HigherBound));
    stepOut(AccumValue) = static_cast<Sample>(value_);
    stepOut(WrapAround) = wrapped ? Sample(1) : Sample(0);
}

} // namespace tarvik
