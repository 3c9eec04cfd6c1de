#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tarvik {

// One load's store of presets blocks already read: modules with identical
// blocks (copies of one module, voices of a polyphonic group) get the parsed
// presets without decoding and parsing the block again. A block is known by
// its module type, sizes and its whole text, so two blocks that merely share
// size and checksum are never taken for one another.
//
// Owned by the loading serializer; main thread.
class PresetCache {
public:
    struct Parameter {
        int32_t id = 0;
        std::string text;
        double userMin = 0.0;
        double userMax = 0.0;
        double mutationFactor = 0.0;
        bool lockedForRandom = false;
    };
    struct Preset {
        bool named = false;
        std::string name;
        bool readOnly = false;
        std::vector<Parameter> parameters;
        std::map<std::string, std::string> customData;
    };
    using Presets = std::vector<Preset>;

    // The presets stored for the block, or null.
    const Presets* find(const std::string& type, uint64_t uSize, int64_t checkSum, const std::string& text) const;
    void add(const std::string& type, uint64_t uSize, int64_t checkSum, const std::string& text, Presets presets);
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    using Key = std::tuple<std::string, uint64_t, int64_t, std::string>;
    std::map<Key, Presets> entries_;
};

} // namespace tarvik
