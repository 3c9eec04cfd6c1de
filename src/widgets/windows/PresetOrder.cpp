/*
 * Writes selected rows as drag text and applies such text to a list of preset indexes. drop moves
 * presets by the index field alone and does not read the row field. Dropped text can come from
 * another source than dragText, so each piece is checked before it touches the rows.
 */
#include "widgets/windows/PresetOrder.h"

#include <algorithm>
#include <cctype>

namespace tarvik {

std::string PresetOrder::dragText(const std::vector<std::pair<long, uint32_t>>& selected)
{
    std::string text;
    for (const auto& [row, index] : selected)
        text += std::to_string(row) + "," + std::to_string(index) + "-";
    return text;
}

namespace {

// The leading decimal digits of a field (none read as 0), bounded so that
// a long run of digits cannot overflow.
uint64_t leadingNumber(const std::string& field)
{
    uint64_t n = 0;
    for (char c : field) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        // n is at most UINT32_MAX before a digit is added, so the step above cannot wrap 64 bits.
        // The UINT64_MAX returned here then fails the test against presetCount in drop.
        if (n > UINT32_MAX)
            return UINT64_MAX;
    }
    return n;
}

// Empty pieces are kept: "0,3-2,1-" split at '-' gives "0,3", "2,1" and "". The last has only one
// field, so drop skips it.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return pieces;
}

} // namespace

std::vector<uint32_t> PresetOrder::drop(std::vector<uint32_t>& rows, long target, const std::string& text,
                                        size_t presetCount)
{
    std::vector<uint32_t> moved;
    for (const std::string& piece : split(text, '-')) {
        const std::vector<std::string> fields = split(piece, ',');
        if (fields.size() != 2)
            continue;
        const uint64_t index = leadingNumber(fields[1]);
        if (index >= presetCount)
            continue;
        auto row = std::find(rows.begin(), rows.end(), static_cast<uint32_t>(index));
        if (row == rows.end())
            continue;
        rows.erase(row);
        // The target counts rows after the erase: with rows 0,1,2,3, moving preset 0 to target 2
        // leaves 1,2,3 and then gives 1,2,0,3. A negative target becomes 0, and one past the
        // shortened list appends.
        const auto at = static_cast<size_t>(std::max(0L, target));
        rows.insert(rows.begin() + static_cast<long>(std::min(at, rows.size())), static_cast<uint32_t>(index));
        moved.push_back(static_cast<uint32_t>(index));
    }
    return moved;
}

} // namespace tarvik
