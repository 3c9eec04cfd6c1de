#pragma once
#include "model/presets/Preset.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

// A module's presets as a value: the list in order, the index of the
// current one (-1: none) and whether a new order is being applied (a recall
// then stores nothing first). Reads index like the list. Main thread, as
// the module's preset operations.
class PresetList {
public:
    using Items = std::vector<std::unique_ptr<Preset>>;

    Items items;
    int32_t current = -1;
    bool applyingOrder = false;

    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    const std::unique_ptr<Preset>& operator[](size_t index) const { return items[index]; }
    Items::const_iterator begin() const { return items.begin(); }
    Items::const_iterator end() const { return items.end(); }

    bool has(int64_t index) const { return index >= 0 && static_cast<size_t>(index) < items.size(); }
    // The preset at index, or null past the end.
    Preset* at(int64_t index) const { return has(index) ? items[static_cast<size_t>(index)].get() : nullptr; }
    Preset* currentPreset() const { return at(current); }
};

} // namespace tarvik
