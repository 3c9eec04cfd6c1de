#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvik {

class Nodlet;
class NodletGroup;

// What the group-properties dialog edits: the connector counts of each
// direction by signal type code (sample, MIDI, magnitude, frequency,
// discrete), the name, author, display path and version.
struct GroupSettings {
    std::array<uint32_t, 5> inputs{};
    std::array<uint32_t, 5> outputs{};
    std::string name;
    std::string author;
    std::string displayPath;
    uint16_t versionMajor = 1;
    uint16_t versionMinor = 0;

    // The group's settings as they are now.
    static GroupSettings of(NodletGroup* group);
    // Rebuilds the group's pins with the counts (links naming the group must
    // be unlinked before and linked again after); placed false for a group
    // being made, which no group holds yet (NodletGroup::setChannels).
    // readers: the listeners of the links from the group's outputs.
    void applyCounts(NodletGroup* group, bool placed = true, const std::vector<Nodlet*>& readers = {}) const;
    bool sameCounts(const GroupSettings& other) const { return inputs == other.inputs && outputs == other.outputs; }
};

// Asks the user for a group's settings, starting from the ones given: true
// when the dialog ended with OK and the settings hold the answer. The
// editor installs the group-properties dialog; tests hand in their answers.
using GroupSettingsAsker = std::function<bool(NodletGroup* group, GroupSettings& settings)>;

// The asker the group commands use when they are given none; an empty one
// answers Cancel. GUI thread.
void installGroupSettingsAsker(GroupSettingsAsker asker);
const GroupSettingsAsker& groupSettingsAsker();

// The login name of the user running the program (at most 255 characters;
// empty when the system has no account entry for the user).
std::string loginName();

} // namespace tarvik
