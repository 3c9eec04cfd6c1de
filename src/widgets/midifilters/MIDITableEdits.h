#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tarvik {

// The edits the check-box and choice panels of the per-value MIDI modules
// make on their main items (parameters 0 .. items-1), as lists of the rows
// that change, so that a panel sets, shows and announces exactly those.
// Extra items (parameters items .. entries-1) never change here. Pure
// functions; any thread.
class MIDITableEdits {
public:
    enum class Selection { SelectAll, UnselectAll, Inverse };

    // The inclusive range of main items a "Set Range" choice switches on.
    struct Range {
        int lo;
        int hi;
    };

    // The rows whose switch the action flips, ascending: "Select all" the
    // ones off, "Unselect all" the ones on, "Inverse selection" every one.
    static std::vector<int> flips(Selection action, const std::vector<bool>& switches);

    // The range of two picks among `entries` labels (items main ones first),
    // in either order, cut to the main items. None (the choice is refused,
    // nothing changes) when a pick is missing (-1) or past the labels, or
    // when both fall on extra items: a range that names no value would
    // otherwise switch every value off.
    static std::optional<Range> range(int from, int to, int items, int entries);

    // The rows whose switch differs from "inside the range", ascending.
    static std::vector<int> flips(const Range& range, const std::vector<bool>& switches);

    // The rows of a remap table that do not map onto themselves, ascending.
    static std::vector<int> unmappedRows(const std::vector<int>& targets);
};

// What panel a module type gets and how its parameters split into main and
// extra items. The MIDI filter panel suits every module whose parameters
// 0 .. items-1 are on/off switches (extras: more switches after them); the
// remapper panel every module whose parameters 0 .. items-1 are choices of
// one shared list.
struct MIDITablePanelType {
    enum class Kind { Filter, Remapper };
    std::string typeId;
    Kind kind;
    int items;
    int extras;
};

// The module types of this build that show one of the two panels, in
// registration order.
std::vector<MIDITablePanelType> midiTablePanelTypes();

} // namespace tarvik
