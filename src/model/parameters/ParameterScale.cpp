/*
 * Converts between parameter values and control positions, between choice indexes and positions,
 * and between numbers and their text. valueAt and positionOf are a pair and must change together,
 * curve by curve, as must choiceAt and choicePosition. The only state is a rounding switch with a
 * flag that says it has been settled, either from the settings or by an explicit call; toInteger
 * consults the switch on every conversion.
 */
#include "model/parameters/ParameterScale.h"

#include "model/parameters/Parameter.h"
#include "platform/preferences/Settings.h"
#include "util/ConvertClamped.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvik {

namespace {

std::atomic<bool> gRoundToNearest{true};
std::atomic<bool> gRoundBehaviourRead{false};

} // namespace

void ParameterScale::readRoundBehaviour()
{
    // The exchange lets only the first caller go on to the settings; it also returns early once
    // setRoundBehaviour has raised the flag.
    if (gRoundBehaviourRead.exchange(true, std::memory_order_acq_rel))
        return;
    int32_t value = 1;
    readConfigIntValue(setting::Parameter_useRoundBehavior, value);
    // Only exactly 1 selects rounding; any other number selects truncation.
    gRoundToNearest.store(value == 1, std::memory_order_release);
    if (value == 1)
        Log::info("Parameter round behaviour enabled");
}

void ParameterScale::setRoundBehaviour(bool roundToNearest)
{
    gRoundBehaviourRead.store(true, std::memory_order_release);
    gRoundToNearest.store(roundToNearest, std::memory_order_release);
}

bool ParameterScale::roundsToNearest()
{
    return gRoundToNearest.load(std::memory_order_relaxed);
}

int32_t ParameterScale::toInteger(double x)
{
    // With the default floating-point mode, 2.5 rounds to 2 and 3.5 to 4; with the switch off, 2.9
    // gives 2 and -2.9 gives -2.
    return saturated<int32_t>(roundsToNearest() ? std::nearbyint(x) : std::trunc(x));
}

bool ParameterScale::valueAt(int curve, double umin, double umax, double position, double& out)
{
    const double span = umax - umin;
    switch (curve) {
    case Parameter::CurveLinear:
        out = umin + position * span;
        return true;
    case Parameter::CurveSquare:
        out = umin + position * position * span;
        return true;
    case Parameter::CurveCube:
    case Parameter::CurveAmplitudeCube:
        out = umin + position * position * position * span;
        return true;
    case Parameter::CurveFrequency:
        // Ten octaves up from 20, regardless of the user range: position 0 gives 20, 0.5 gives 640
        // and 1 gives 20480.
        out = 20.0 * std::pow(2.0, 10.0 * position);
        return true;
    case Parameter::CurveDecibel: {
        // Interpolates the amplitude, not the decibels. From -20 to 0 the ends are 0.1 and 1, so
        // position 0.5 gives 0.55, about -5.2 dB.
        const double low = std::pow(10.0, 0.05 * umin);
        const double high = std::pow(10.0, 0.05 * umax);
        const double e = (high - low) * position + low;
        // An amplitude of 0 has no finite logarithm, so the lower bound stands in for it.
        out = e == 0.0 ? umin : 20.0 * std::log10(e);
        return true;
    }
    case Parameter::CurveIntegerSteps: {
        // The added 1 gives each integer an equal share of the control. For 0 to 3, position 0.5
        // gives trunc(4 * 0.5) = 2, while position 1 gives 4, which the min brings back to 3.
        double value = umin + std::trunc((1.0 - umin + umax) * position);
        out = std::min(value, umax);
        return true;
    }
    default:
        return false;
    }
}

double ParameterScale::positionOf(int curve, double umin, double umax, double value)
{
    // Handled before the empty-range test because this curve does not use the range: 640 gives 0.1
    // * log2(32) = 0.5.
    if (curve == Parameter::CurveFrequency)
        return 0.1 * std::log2(0.05 * value);
    if (curve < Parameter::CurveLinear || curve > Parameter::CurveIntegerSteps || umin == umax)
        return 0.0;
    const double relative = (value - umin) / (umax - umin);
    // Values below the user range give negative positions rather than NaN,
    // which a link would otherwise hand on to its listeners.
    switch (curve) {
    case Parameter::CurveSquare:
        // The root is mirrored around zero, so a relative value of -0.25 gives -0.5.
        return relative < 0.0 ? -std::sqrt(-relative) : std::sqrt(relative);
    case Parameter::CurveCube:
    case Parameter::CurveAmplitudeCube:
        // cbrt accepts negative input, so no mirroring is needed here.
        return std::cbrt(relative);
    case Parameter::CurveDecibel: {
        const double low = std::pow(10.0, 0.05 * umin);
        const double high = std::pow(10.0, 0.05 * umax);
        return (std::pow(10.0, 0.05 * value) - low) / (high - low);
    }
    default:
        // Also serves integer steps: in 0 to 3 the value 2 gives 2/3, which valueAt turns back
        // into trunc(4 * 2/3) = 2.
        return relative;
    }
}

double ParameterScale::linearPosition(double umin, double umax, double value)
{
    return umin == umax ? 0.0 : (value - umin) / (umax - umin);
}

double ParameterScale::choicePosition(int index, std::size_t count)
{
    // One choice has nowhere to move: position 0 rather than 0/0.
    if (index < 0 || count < 2)
        return 0.0;
    return static_cast<double>(index) / static_cast<double>(count - 1);
}

std::size_t ParameterScale::choiceAt(double position, std::size_t count)
{
    const double scaled = std::trunc(static_cast<double>(count) * position);
    // Position 1 with 4 choices scales to 4, fails the upper test and ends on index 3. NaN fails
    // both tests and ends there too.
    if (scaled >= 0.0 && scaled < static_cast<double>(count))
        return static_cast<std::size_t>(scaled);
    return count - 1;
}

std::size_t ParameterScale::choiceStepped(int index, long long steps, std::size_t count)
{
    // Signed arithmetic lets a step below zero go negative and be clamped, where an unsigned index
    // would wrap around. The inner max keeps the clamp bounds in order for an empty list, which
    // yields 0.
    const long long last = static_cast<long long>(count) - 1;
    const long long next = static_cast<long long>(index) + steps;
    return static_cast<std::size_t>(std::clamp<long long>(next, 0, std::max<long long>(last, 0)));
}

int32_t ParameterScale::parseInteger(const std::string& text)
{
    // Parsing stops at the first character that is not a digit, so "12.7" gives 12.
    return *convertClamped<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

std::string ParameterScale::integerText(long long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", value);
    return buffer;
}

std::string ParameterScale::realText(double value, bool forceDot)
{
    std::string out;
    PDoubleToString(out, value, forceDot);
    return out;
}

} // namespace tarvik
