/*
 * Parses and formats typed bounds; value is written only after both the parse and the comparison
 * with the other bound pass, so a refusal leaves the caller's variable as it was.
 */
#include "widgets/math/BoundEntry.h"

#include "util/StringTools.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tarvik {

bool BoundEntry::clipBound(const std::string& text, bool lower, double other, double& value)
{
    double v = 0.0;
    if (!PStrtod(text, v))
        return false;
    // The negated comparisons refuse NaN as well as a bound equal to the other one.
    if (lower ? !(v < other) : !(v > other))
        return false;
    value = v;
    return true;
}

std::string BoundEntry::clipText(double value)
{
    std::string text;
    PDoubleToString(text, value, false);
    return text;
}

bool BoundEntry::counterBound(const std::string& text, bool minimum, int other, int& value)
{
    if (text.empty())
        return false;
    // strtol sets errno on overflow but never clears it, so a stale ERANGE would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Where long has 64 bits, 3000000000 parses without ERANGE and is stopped by the INT_MAX test.
    if (errno == ERANGE || end == text.c_str() || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    if (minimum ? !(v < other) : !(v > other))
        return false;
    value = int(v);
    return true;
}

std::string BoundEntry::counterText(int value)
{
    return std::to_string(value);
}

} // namespace tarvik
