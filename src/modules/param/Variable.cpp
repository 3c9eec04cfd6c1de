/*
 * Holds one number and puts it out as a constant signal or as an event when it changes.
 * parameterChanged copies the parameter into atomics, and process or processSample reads only
 * those, never the parameter. The discrete form compares against the last value sent; stop and a
 * lost output cable forget that value, so the current one is sent again.
 */
#include "modules/param/Variable.h"

#include <cfloat>
#include <climits>

namespace tarvik {

namespace {
// Lies far above the float-sized range of the "Value" parameter, so after a reset the first
// floating-point value differs from it and is sent.
constexpr double kVariableNothingEmitted = DBL_MAX;
constexpr int32_t kVariableNothingEmittedInt = INT_MAX;
} // namespace

Variable::Variable(bool integer, int discrete) : integer_(integer), discrete_(discrete)
{
    resetEmitted();
    const char* name = integer_ ? "Int Variable" : "Variable";
#ifdef NODLET_DISCRETE
    if (discrete_) {
        declare(typeIdFor(kTypeIds, std::pair<bool, int>(integer_, 1)), name);
        pins(SignalDiscrete, 0, 1);
    } else
#endif
    {
        discrete_ = 0;
        declare(typeIdFor(kTypeIds, std::pair<bool, int>(integer_, 0)), name).addFlags(FlagStepByStep);
        pins(SignalSample, 0, 1);
    }
    if (integer_)
        intParam(Value, "Value")
            .range(-2147483647, 2147483647)
            .userRange(0, 100)
            .defaultUserRange(0, 100)
            .curve(Parameter::CurveIntegerSteps)
            .control(Control::Slider);
    else
        param(Value, "Value")
            .range(-3.4028234663852886e38, 3.4028234663852886e38)
            .userRange(0, 1)
            .defaultUserRange(0, 1)
            .step(0.01)
            .decimals(5)
            .control(Control::Slider);
}

void Variable::resetEmitted()
{
    lastEmitted_ = kVariableNothingEmitted;
    lastEmittedInt_ = kVariableNothingEmittedInt;
}

void Variable::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    if (id != Value && id != AllParameters)
        return;
    // The integer form stores both copies: intValue_ for the exact comparison of the discrete
    // form, value_ for the sample form and currentValue.
    if (integer_) {
        const int32_t v = param(Value).integer();
        intValue_.store(v, std::memory_order_relaxed);
        value_.store(static_cast<double>(v), std::memory_order_relaxed);
    } else {
        value_.store(param(Value).value(), std::memory_order_relaxed);
    }
}

void Variable::process()
{
    const double v = value_.load(std::memory_order_relaxed);
#ifdef NODLET_DISCRETE
    if (discrete_) {
        DiscreteEvent e;
        if (integer_) {
            const int32_t i = intValue_.load(std::memory_order_relaxed);
            if (i == lastEmittedInt_)
                return;
            lastEmittedInt_ = i;
            e.value = static_cast<double>(i);
        } else {
            // NaN needs its own test, because it differs from everything and would otherwise be
            // sent in each block. After 0.5 has gone out, another 0.5 sends nothing and 0.75 sends
            // one event.
            if (!(v != lastEmitted_) || v != v)
                return;
            lastEmitted_ = v;
            e.value = v;
        }
        discreteOutput(Output).push_back(e);
        return;
    }
#endif
    // Converted before the comparison, so that both sides have the precision of the buffer. The
    // first sample can stand for the block because the loop below fills all of it with one value.
    const Sample s = static_cast<Sample>(v);
    Sample* y = out(Output);
    // The buffer keeps the value between blocks; NaN leaves it as it is.
    if (y[0] == s || s != s)
        return;
    const uint32_t n = blockSize();
    for (uint32_t k = 0; k < n; ++k)
        y[k] = s;
}

void Variable::processSample()
{
    stepOut(Output) = static_cast<Sample>(value_.load(std::memory_order_relaxed));
}

void Variable::stop()
{
    DeclaredNodlet::stop();
    resetEmitted();
}

void Variable::connectionStateChanged(int32_t direction, int32_t channel, bool disconnected)
{
    DeclaredNodlet::connectionStateChanged(direction, channel, disconnected);
    // The marker is reset when the cable goes, not when a new one comes, so the next receiver gets
    // the value even if it has not changed.
    if (direction == 1 && disconnected)
        resetEmitted();
}

} // namespace tarvik
