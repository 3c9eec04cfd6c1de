#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// One module type a factory offers: what the palette shows and what
// Factory::newInstance is asked for. A plain value, copied freely; any thread
// may use its own copy.
class FactoryEntry {
public:
    FactoryEntry() = default;
    FactoryEntry(std::string typeId, std::string displayName, std::string palettePath,
                 std::string extra = std::string(), uint8_t flag = 0);

    // Flag value of an entry that stands for a saved group file.
    static constexpr uint8_t kGroupFile = 1;

    const std::string& getTypeId() const { return typeId; }
    const std::string& getDisplayName() const { return displayName; }
    // Category levels, each followed by a tab, then the entry's own label.
    const std::string& getPalettePath() const { return palettePath; }
    // A second text for the factory's own use (a MIDI device's alternate name).
    const std::string& getExtra() const { return extra; }
    uint8_t getFlag() const { return flag; }

    // The one ordering of entries: the type id directly followed by the
    // palette path, compared as unsigned bytes, a prefix first. Display
    // name, extra text and flag take no part.
    bool operator<(const FactoryEntry& other) const;
    // Equal under that ordering (neither sorts before the other).
    bool sameKey(const FactoryEntry& other) const { return !(*this < other) && !(other < *this); }

    std::string typeId;
    std::string displayName;
    std::string palettePath;
    std::string extra;
    uint8_t flag = 0;
};

} // namespace tarvik
