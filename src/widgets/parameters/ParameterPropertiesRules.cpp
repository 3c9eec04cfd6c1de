/*
 * Turns the typed texts of the parameter properties into a parameter's user range, mutation factor
 * and random lock, and stored values back into text. Both directions use the same decibel rule, so
 * a bound that is shown and applied unchanged comes back as nearly the same number. Apply and
 * reset both write the bounds first and then let refreshValue bring the current value inside them;
 * the copy into the presets comes last. No state is kept between calls.
 */
#include "widgets/parameters/ParameterPropertiesRules.h"

#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "util/StringTools.h"
#include "widgets/generic/ValueEntry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvik {

namespace {

std::string plainNumber(double value)
{
    std::string text;
    PDoubleToString(text, value, false);
    return text;
}

// Above this many dB a typed bound keeps the current one.
double decibelThreshold(const Parameter& parameter)
{
    // As plain factors, 10 dB is about 3.16 and 100 dB is 100000.
    return parameter.getCurve() == Parameter::CurveAmplitudeCube ? 10.0 : 100.0;
}

} // namespace

std::string ParameterPropertiesRules::shownText(const Parameter& parameter, double stored)
{
    // A logarithm has no finite value at 0, hence the fixed floor; 0.5 shows as about -6.02 and
    // 1.0 as 0.
    if (ValueEntry::isDecibel(parameter))
        return plainNumber(stored > 0.0 ? 20.0 * std::log10(stored) : -99999.0);
    return plainNumber(stored);
}

ParameterPropertiesRules::Fields ParameterPropertiesRules::loadedFields(const Parameter& parameter)
{
    return {shownText(parameter, parameter.getUserMin()), shownText(parameter, parameter.getUserMax()),
            plainNumber(parameter.getMutationFactor() * 100.0)};
}

void ParameterPropertiesRules::setUserRange(Parameter& parameter, double lo, double hi)
{
    // The parameter refuses a minimum above its current maximum, so a range
    // that moves up wholly sets its maximum first.
    if (lo > parameter.getUserMax()) {
        parameter.setUserMax(hi);
        parameter.setUserMin(lo);
    } else {
        // Going from 20..30 down to 0..10, the minimum drops to 0 first, so the maximum of 10
        // never meets a minimum of 20.
        parameter.setUserMin(lo);
        parameter.setUserMax(hi);
    }
}

void ParameterPropertiesRules::refreshValue(Nodlet& module, Parameter& parameter)
{
    double value = 0.0;
    parameter.getValue(value);
    const double lo = parameter.getUserMin();
    const double hi = parameter.getUserMax();
    if (value < lo || value > hi) {
        // The value's relative place, kept inside the range: positions beyond
        // 0..1 have no defined value on every curve.
        const double position = std::clamp(parameter.getNormalizedValue(), 0.0, 1.0);
        // When the curve gives no finite value for that place, the nearest bound is taken: 80 in a
        // range of 0..50 becomes 50.
        double moved = 0.0;
        if (!parameter.denormalize(moved, position) || !std::isfinite(moved))
            moved = std::clamp(value, lo, hi);
        value = moved;
    }
    // Runs for a value already in range too, so listeners hear of the new bounds either way.
    module.setParameterDouble(&parameter, value);
    module.fireParameterUpdate(&parameter, true);
}

ParameterPropertiesRules::Fields ParameterPropertiesRules::apply(Nodlet& module, Parameter& parameter,
                                                                 const Fields& typed, bool locked, bool allPresets)
{
    const bool decibel = ValueEntry::isDecibel(parameter);
    auto shownNow = [&](double stored) {
        return decibel ? (stored > 0.0 ? 20.0 * std::log10(stored) : -99999.0) : stored;
    };
    double lo = 0.0;
    double hi = 0.0;
    double percent = 0.0;
    // The fallbacks are in shown units, dB included, because the conversion further down treats
    // them like typed numbers.
    if (!PStrtod(typed.minimum, lo))
        lo = shownNow(parameter.getUserMin());
    if (!PStrtod(typed.maximum, hi))
        hi = shownNow(parameter.getUserMax());
    if (!PStrtod(typed.mutation, percent))
        percent = parameter.getMutationFactor() * 100.0;

    percent = std::clamp(percent, 0.0, 100.0);
    // A NaN passes through the clamp unchanged, so it is caught here; an infinite entry has
    // already become 0 or 100.
    if (std::isnan(percent))
        percent = parameter.getMutationFactor() * 100.0;
    parameter.setMutationFactor(percent * 0.01);

    // Swapping before the conversion is enough, since a larger dB figure also gives a larger
    // factor.
    if (lo > hi)
        std::swap(lo, hi);
    double low = lo;
    double high = hi;
    if (decibel) {
        const double threshold = decibelThreshold(parameter);
        // -20 dB becomes 0.1, 0 dB becomes 1.0, and the shown floor of -99999 underflows to 0.
        low = lo > threshold ? parameter.getUserMin() : std::pow(10.0, lo * 0.05);
        high = hi > threshold ? parameter.getUserMax() : std::pow(10.0, hi * 0.05);
    }
    // Written as a negated comparison so that a NaN bound also ends at the limit.
    if (!(low >= parameter.getMin()))
        low = parameter.getMin();
    if (!(high <= parameter.getMax()))
        high = parameter.getMax();
    setUserRange(parameter, low, high);
    refreshValue(module, parameter);

    parameter.setLockedForRandom(locked);
    if (allPresets)
        module.applyParameterPropertiesToAllPresets(parameter.getId(), locked, parameter.getUserMin(),
                                                    parameter.getUserMax(), percent * 0.01);
    return {shownText(parameter, parameter.getUserMin()), shownText(parameter, parameter.getUserMax()),
            plainNumber(percent)};
}

ParameterPropertiesRules::Fields ParameterPropertiesRules::reset(Nodlet& module, Parameter& parameter,
                                                                 bool allPresets)
{
    const double lo = parameter.getMin();
    const double hi = parameter.getMax();
    // The full minimum can go first: it does not lie above the current maximum while the user
    // range is within the full one.
    parameter.setUserMin(lo);
    parameter.setUserMax(hi);
    refreshValue(module, parameter);
    parameter.setMutationFactor(0.1);
    parameter.setLockedForRandom(false);
    if (allPresets)
        module.applyParameterPropertiesToAllPresets(parameter.getId(), false, lo, hi, 0.1);
    return {shownText(parameter, lo), shownText(parameter, hi), "10.0"};
}

} // namespace tarvik
