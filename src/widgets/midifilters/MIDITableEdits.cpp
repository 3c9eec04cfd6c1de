/*
 * Works out which rows a bulk edit has to change, by comparing the wanted state of each row with
 * its present one, and lists the module types that use the two panels. The functions only return
 * row numbers or a range; the calling panel does the writing.
 */
#include "widgets/midifilters/MIDITableEdits.h"

#include "modules/midi/filters/AftertouchFilters.h"
#include "modules/midi/filters/ChannelPressureFilters.h"
#include "modules/midi/filters/ProgramChangeFilters.h"
#include "modules/midi/filters/SwitchFilters.h"
#include "modules/midi/remappers/MultiRemappers.h"

#include <algorithm>

namespace tarvik {

std::vector<int> MIDITableEdits::flips(Selection action, const std::vector<bool>& switches)
{
    std::vector<int> rows;
    for (size_t p = 0; p < switches.size(); ++p) {
        // For the first two actions the bracket is the wanted state, and a row flips when its
        // switch differs from it. With on, off, on, SelectAll gives row 1, UnselectAll rows 0 and
        // 2, and Inverse all three.
        const bool flip = action == Selection::Inverse || (action == Selection::SelectAll) != switches[p];
        if (flip)
            rows.push_back(int(p));
    }
    return rows;
}

std::optional<MIDITableEdits::Range> MIDITableEdits::range(int from, int to, int items, int entries)
{
    if (from < 0 || to < 0 || from >= entries || to >= entries)
        return std::nullopt;
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    // Testing the lower pick is enough: if it is an extra item, the higher one is too.
    if (lo >= items)
        return std::nullopt;
    return Range{lo, std::min(hi, items - 1)};
}

std::vector<int> MIDITableEdits::flips(const Range& range, const std::vector<bool>& switches)
{
    std::vector<int> rows;
    for (size_t p = 0; p < switches.size(); ++p) {
        const bool inside = int(p) >= range.lo && int(p) <= range.hi;
        // Rows outside the range are switched off as well. Range 1 to 2 over on, on, off, off
        // gives rows 0 and 2.
        if (inside != switches[p])
            rows.push_back(int(p));
    }
    return rows;
}

std::vector<int> MIDITableEdits::unmappedRows(const std::vector<int>& targets)
{
    std::vector<int> rows;
    for (size_t p = 0; p < targets.size(); ++p)
        if (targets[p] != int(p))
            rows.push_back(int(p));
    return rows;
}

std::vector<MIDITablePanelType> midiTablePanelTypes()
{
    using Kind = MIDITablePanelType::Kind;
    // The last two numbers are items and extras. They must match the parameter layout of the
    // module, since the panels look parameters up by these positions.
    return {
        {MIDIPCFilter::kTypeId, Kind::Filter, 128, 1},
        {MIDIAftertouchFilter::kTypeId, Kind::Filter, 128, 1},
        {MIDIChannelPressureFilter::kTypeId, Kind::Filter, 16, 1},
        {MIDIChannelFilter::kTypeId, Kind::Filter, MIDIChannelFilter::kChannels, 0},
        {MIDINoteFilter::kTypeId, Kind::Filter, 128, 1},
        {MIDICCFilter::kTypeId, Kind::Filter, 128, 1},
        {MIDICCRemapperMulti::kTypeId, Kind::Remapper, 128, 0},
        {MIDINoteRemapperMulti::kTypeId, Kind::Remapper, 128, 1},
        {MIDIChannelRemapperMulti::kTypeId, Kind::Remapper, 16, 0},
        {MIDIPCRemapperMulti::kTypeId, Kind::Remapper, 128, 0},
        {MIDIAftertouchRemapperMulti::kTypeId, Kind::Remapper, 128, 1},
        {MIDIChannelPressureRemapperMulti::kTypeId, Kind::Remapper, 16, 0},
    };
}

} // namespace tarvik
