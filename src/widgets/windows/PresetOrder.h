#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The rows of the presets organizer: each row carries the initial index of
// its preset; dragging rows carries "row,index-" per row (rows 0 and 2
// holding presets 3 and 1 read "0,3-2,1-"), and a drop moves the named
// presets to the target row. Pure rules, GUI thread.
class PresetOrder {
public:
    // The drag text of the selected rows (row, index), in ascending row order.
    static std::string dragText(const std::vector<std::pair<long, uint32_t>>& selected);
    // Applies a drop: the target row is fixed before any row moves; each
    // piece whose index is a preset of the module (below presetCount) and
    // carried by a row leaves its row and is inserted at the target (at the
    // end when the target lies past it). Pieces that are not two
    // comma-separated fields, or name no row, are skipped, so every preset
    // stays exactly once. Returns the indexes moved, in order.
    static std::vector<uint32_t> drop(std::vector<uint32_t>& rows, long target, const std::string& text,
                                      size_t presetCount);
};

} // namespace tarvik
