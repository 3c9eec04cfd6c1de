/*
 * Writes table entries as ";"-terminated fields and reads them back in fixed strides, two fields
 * for a value and five for an event. The writers append to the caller's string, so a table is
 * built by repeated calls. The readers keep the order and duplicates of the text and leave it to
 * the caller to resolve them.
 */
#include "modules/param/maps/MapText.h"

#include "util/StringTools.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tarvik {

namespace {

int64_t mapTextInteger(const std::string& field)
{
    errno = 0;
    // strtoll stops at its own limits on overflow, so longer numbers still reach the clamps:
    // "99999999999" gives 2147483647, and "abc" gives 0.
    const long long v = std::strtoll(field.c_str(), nullptr, 10);
    if (v < INT32_MIN)
        return INT32_MIN;
    if (v > INT32_MAX)
        return INT32_MAX;
    return v;
}

} // namespace

void MapText::appendValue(std::string& text, int32_t index, double value)
{
    // The six decimals of the map format, even where they round the value.
    std::string number;
    PDoubleToString(number, false, value);
    // The number may carry a decimal comma; the stored text has a point.
    for (char& c : number)
        if (c == ',')
            c = '.';
    text += std::to_string(index);
    text += ';';
    text += number;
    text += ';';
}

void MapText::appendEvent(std::string& text, int32_t index, const MIDIEvent& event)
{
    char cents[32];
    std::snprintf(cents, sizeof cents, "%g", static_cast<double>(event.cents));
    for (char* c = cents; *c; ++c)
        if (*c == ',')
            *c = '.';
    // Room for the longest line: 11 characters of index, three unsigned fields of at most 10
    // digits, the short cents text and five separators.
    char line[96];
    std::snprintf(line, sizeof line, "%d;%u;%u;%u;%s;", index, unsigned(event.status), unsigned(event.data1),
                  unsigned(event.data2), cents);
    text += line;
}

std::vector<std::pair<int32_t, double>> MapText::readValues(const std::string& text)
{
    std::vector<std::string> fields;
    PSimpleStringTokenizer2(text, ";", fields);
    std::vector<std::pair<int32_t, double>> out;
    // Five fields give the pairs (0, 1) and (2, 3); the fifth has no partner and is left out.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        double v = 0.0;
        if (PStringToDouble(fields[i + 1], v))
            out.emplace_back(static_cast<int32_t>(mapTextInteger(fields[i])), v);
    }
    return out;
}

std::vector<std::pair<int32_t, MIDIEvent>> MapText::readEvents(const std::string& text)
{
    std::vector<std::string> fields;
    PSimpleStringTokenizer2(text, ";", fields);
    std::vector<std::pair<int32_t, MIDIEvent>> out;
    for (size_t i = 0; i + 4 < fields.size(); i += 5) {
        double cents = 0.0;
        // The stride of five still applies after a skipped group, so the following groups stay
        // aligned.
        if (!PStringToDouble(fields[i + 4], cents))
            continue;
        MIDIEvent e;
        // Just the low eight bits are kept: 400 becomes 144, and -1 becomes 255.
        e.status = static_cast<uint8_t>(mapTextInteger(fields[i + 1]) & 0xFF);
        e.data1 = static_cast<uint8_t>(mapTextInteger(fields[i + 2]) & 0xFF);
        e.data2 = static_cast<uint8_t>(mapTextInteger(fields[i + 3]) & 0xFF);
        // Cents beyond the float's range would be written back as "inf",
        // which the reader refuses: they are kept at the largest float.
        if (!(std::fabs(cents) <= double(std::numeric_limits<float>::max())))
            cents = std::isnan(cents) ? 0.0 : std::copysign(double(std::numeric_limits<float>::max()), cents);
        // The value now fits a float: 1e40 arrives here as about 3.40282e+38, NaN as 0.
        e.cents = static_cast<float>(cents);
        out.emplace_back(static_cast<int32_t>(mapTextInteger(fields[i])), e);
    }
    return out;
}

} // namespace tarvik
