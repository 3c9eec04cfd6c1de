/*
 * Reads a group's properties into a plain value and writes its connector counts back, and holds
 * the one dialog function that the group commands share. Commands compare and store such values,
 * so they can go back to earlier settings without asking the group.
 */
#include "editor/commands/groups/GroupSettings.h"

#include "model/groups/NodletGroup.h"
#include "model/module/PinInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace tarvik {

namespace {
GroupSettingsAsker& installed()
{
    static GroupSettingsAsker asker;
    return asker;
}
} // namespace

GroupSettings GroupSettings::of(NodletGroup* group)
{
    GroupSettings s;
    if (!group)
        return s;
    // Counts pins by type code, leaving out codes that have no slot in the arrays. Inputs of types
    // 0, 0 and 1 give inputs 2, 1, 0, 0, 0.
    for (int32_t direction = 0; direction < 2; ++direction)
        for (const PinInfo& pin : group->getConnectors(direction))
            if (pin.type >= 0 && pin.type < 5)
                ++(direction == 0 ? s.inputs : s.outputs)[size_t(pin.type)];
    s.name = group->getName();
    s.author = group->author;
    s.displayPath = group->displayPath;
    s.versionMajor = group->versionMajor;
    s.versionMinor = group->versionMinor;
    return s;
}

void GroupSettings::applyCounts(NodletGroup* group, bool placed, const std::vector<Nodlet*>& readers) const
{
    // setChannels takes input and output counts in pairs, in an order of its own that is not the
    // arrays' order, so each count is picked by its type constant.
    group->setChannels(inputs[SignalSample], outputs[SignalSample], inputs[SignalMIDI], outputs[SignalMIDI],
                       inputs[SignalDiscrete], outputs[SignalDiscrete], inputs[SignalFrequency],
                       outputs[SignalFrequency], inputs[SignalMagnitude], outputs[SignalMagnitude], placed,
                       readers);
}

void installGroupSettingsAsker(GroupSettingsAsker asker)
{
    installed() = std::move(asker);
}

const GroupSettingsAsker& groupSettingsAsker()
{
    return installed();
}

std::string loginName()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    // pw_name points into buffer, so the text is copied before the buffer goes.
    std::string name = found->pw_name;
    return name.size() > 255 ? name.substr(0, 255) : name;
}

} // namespace tarvik
