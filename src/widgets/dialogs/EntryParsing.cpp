/*
 * Converts between dialog text and numbers; the parsers leave the caller's value untouched on
 * failure.
 */
#include "widgets/dialogs/EntryParsing.h"

#include "util/StringTools.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tarvik {

bool EntryParsing::parseDouble(const std::string& text, double& value)
{
    double parsed = 0.0;
    if (!PStringToDouble(text, parsed))
        return false;
    value = parsed;
    return true;
}

bool EntryParsing::parseInteger(const std::string& text, int32_t& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(start, &end, 10);
    // Empty text stops at end == start, and "12x" at the leftover x. Where long has 64 bits,
    // 2147483648 parses without ERANGE and only the INT32_MAX test rejects it.
    if (end == start || *end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

std::string EntryParsing::formatDouble(double value)
{
    std::string text;
    PDoubleToString(text, value, true);
    return text;
}

} // namespace tarvik
