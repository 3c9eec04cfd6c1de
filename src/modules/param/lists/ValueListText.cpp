/*
 * Converts number lists to ";"-separated text and back, and restores a shuffled order against the
 * list it came from. readShuffledText parses its text with readValueListText, then brings both
 * sides to the form of shuffledEntryText, the one writeShuffledText stores, so that entries are
 * compared as six-digit text and not as doubles.
 */
#include "modules/param/lists/ValueListText.h"

#include "model/parameters/Parameter.h"
#include "util/StringTools.h"

#include <cmath>
#include <cstdio>

namespace tarvik {

namespace {

std::string shuffledEntryText(double v)
{
    char text[48];
    std::snprintf(text, sizeof text, "%g", v);
    std::string out(text);
    // snprintf takes its decimal mark from the C locale; forcing the point keeps the text the same
    // under each locale.
    for (char& c : out)
        if (c == ',')
            c = '.';
    return out;
}

} // namespace

std::vector<double> readValueListText(const std::string& text)
{
    std::string trimmed;
    trim(text, trimmed);
    std::vector<std::string> pieces;
    PSimpleStringTokenizer(trimmed, ";", pieces);
    std::vector<double> values;
    values.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        double v = 0.0;
        if (PStringToDouble(piece, v))
            values.push_back(v);
    }
    return values;
}

std::string writeShuffledText(const std::vector<double>& entries)
{
    std::string out;
    for (double v : entries) {
        out += shuffledEntryText(v);
        out += ';';
    }
    return out;
}

bool readShuffledText(const std::string& text, const std::vector<double>& values, std::vector<double>& order)
{
    order.clear();
    const std::vector<double> read = readValueListText(text);
    if (read.size() != values.size())
        return false;
    std::vector<std::string> valueTexts;
    valueTexts.reserve(values.size());
    for (double v : values)
        valueTexts.push_back(shuffledEntryText(v));
    std::vector<bool> used(values.size(), false);
    order.reserve(read.size());
    for (double r : read) {
        // Parsing "0.333333" does not give 1/3, but both print as "0.333333", so the match
        // succeeds and order receives the exact 1/3 from values.
        const std::string wanted = shuffledEntryText(r);
        size_t match = values.size();
        // Skipping used entries handles duplicates: "2;2;" against {2, 2} takes entry 0, then 1,
        // while against {2, 3} the second piece finds nothing and the whole order is refused.
        for (size_t k = 0; k < values.size(); ++k)
            if (!used[k] && valueTexts[k] == wanted) {
                match = k;
                break;
            }
        if (match == values.size()) {
            order.clear();
            return false;
        }
        used[match] = true;
        order.push_back(values[match]);
    }
    return true;
}

} // namespace tarvik
