/*
 * Converts between parameter values and the text the user sees and types. isDecibel decides for
 * the slider functions whether figures are in dB or plain, while textBoxEntry takes plain figures
 * only. An entry that is refused leaves the caller's value untouched. Nothing here sets the
 * parameter; that is left to the caller.
 */
#include "widgets/generic/ValueEntry.h"

#include "model/parameters/Parameter.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tarvik {

bool ValueEntry::isDecibel(const Parameter& parameter)
{
    const int curve = parameter.getCurve();
    return curve == Parameter::CurveAmplitudeCube || curve == Parameter::CurveDecibel;
}

std::string ValueEntry::decibelText(double value)
{
    std::string text;
    // A value of 1 gives 0 dB and 0.5 about -6.02; the fixed figure stands in where the logarithm
    // has no finite result.
    PDoubleToString(text, value > 0.0 ? 20.0 * std::log10(value) : -99999.0, false);
    return text;
}

std::string ValueEntry::shownText(const Parameter& parameter)
{
    if (isDecibel(parameter)) {
        double value = 0.0;
        parameter.getValue(value);
        return decibelText(value);
    }
    std::string text;
    parameter.getValueText(text);
    return text;
}

std::string ValueEntry::widestText(const Parameter& parameter)
{
    double low = parameter.getMin(), high = parameter.getMax();
    if (isDecibel(parameter)) {
        low = low > 0.0 ? 20.0 * std::log10(low) : -99999.0;
        high = high > 0.0 ? 20.0 * std::log10(high) : -99999.0;
    }
    const double larger = std::max(std::fabs(low), std::fabs(high));
    // For a plain range of -20000 to 100 the larger bound is 20000, so int(4.3) + 1 = 5 digits and
    // the text is "-88888.888888". Bounds below 1 or not finite count as one digit.
    const int digits = larger >= 1.0 && std::isfinite(larger) ? std::min(int(std::log10(larger)) + 1, 15) : 1;
    return std::string(std::min(low, high) < 0.0 ? "-" : "") + std::string(size_t(digits), '8') + ".888888";
}

bool ValueEntry::sliderEntry(const Parameter& parameter, const std::string& text, double& value)
{
    double figure = 0.0;
    // NaN has to be refused here, because both range comparisons below would be false for it and
    // let it through.
    if (!PStrtod(text, figure) || std::isnan(figure))
        return false;
    if (isDecibel(parameter)) {
        const double lo = parameter.getMin() > 0.0 ? 20.0 * std::log10(parameter.getMin()) : -9999.0;
        const double hi = 20.0 * std::log10(parameter.getMax());
        if (figure < lo || figure > hi)
            return false;
        // Undoes 20 x log10: a typed -6 gives about 0.501.
        value = std::pow(10.0, figure * 0.05);
        return true;
    }
    if (figure < parameter.getMin() || figure > parameter.getMax())
        return false;
    value = figure;
    return true;
}

bool ValueEntry::textBoxEntry(const Parameter& parameter, const std::string& text, double& value)
{
    // The value is not written for other types, so the caller must not use it then.
    if (parameter.getType() != Parameter::RealType)
        return true;
    double figure = 0.0;
    if (parameter.getDecimals() != 0) {
        if (!PStrtod(text, figure) || std::isnan(figure))
            return false;
    } else {
        if (text.empty())
            return false;
        char* end = nullptr;
        // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
        // number.
        errno = 0;
        const long long whole = std::strtoll(text.c_str(), &end, 10);
        // Refuses text without digits, text left after the number ("12.5" stops at the point) and
        // numbers too large for long long.
        if (end == text.c_str() || *end != '\0' || errno == ERANGE)
            return false;
        figure = static_cast<double>(whole);
    }
    if (figure < parameter.getMin() || figure > parameter.getMax())
        return false;
    value = figure;
    return true;
}

} // namespace tarvik
