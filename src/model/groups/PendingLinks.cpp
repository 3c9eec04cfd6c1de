/*
 * Parks links whose pins do not match at the moment and makes them later. A link enters a keeper's
 * list through keepIfPinMissing, when the pin types at its two ends disagree, or directly through
 * keepLink. makeKeptLinks tries every entry again and rebuilds the list from those that still
 * fail, while keptLinks and keptLinksOf only read it for writing. Ends are looked up by UID at
 * each use, so a module that has left the group shows up as null.
 */
#include "model/groups/PendingLinks.h"

#include "model/groups/GroupConnector.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"

#include <algorithm>
#include <unordered_set>

namespace tarvik {

namespace {

// The module at one end of a link of group (the group's own UID stands for
// its pin module on that side); null when it left the group.
Nodlet* endModule(const NodletGroup& group, const std::string& uid, bool producer)
{
    // Seen from inside, the group's input pin is what produces signal: a link with the group as
    // producer resolves to the input pin, one with the group as listener to the output pin.
    if (uid == group.uidRef())
        return producer ? static_cast<Nodlet*>(group.getInputPin()) : static_cast<Nodlet*>(group.getOutputPin());
    return group.getNodlet(uid);
}

// The type of a module's pin, or -1 when it has no pin at that index.
int32_t pinType(Nodlet& module, int32_t direction, int32_t index)
{
    const std::vector<PinInfo>& pins = module.getConnectors(direction);
    if (index < 0 || static_cast<size_t>(index) >= pins.size())
        return -1;
    return pins[static_cast<size_t>(index)].type;
}

} // namespace

bool PendingLinks::keepIfPinMissing(NodletGroup& group, const Link& link)
{
    for (const bool producer : {true, false}) {
        const std::string& uid = producer ? link.producerUID : link.listenerUID;
        if (uid == group.uidRef())
            continue;
        Nodlet* module = group.getNodlet(uid);
        auto* keeper = dynamic_cast<PendingLinks*>(module);
        // The cast of a null module is null too, so this also skips an end that is not in the
        // group.
        if (!keeper)
            continue;
        // The pins past the ones it has now may be of another type (its
        // MIDI pins follow its audio pins): the type tells.
        Nodlet* other = endModule(group, producer ? link.listenerUID : link.producerUID, !producer);
        const int32_t mine = producer ? pinType(*module, Nodlet::Outputs, link.producerOutput)
                                      : pinType(*module, Nodlet::Inputs, link.listenerInput);
        const int32_t theirs = !other ? -1
                               : producer ? pinType(*other, Nodlet::Inputs, link.listenerInput)
                                          : pinType(*other, Nodlet::Outputs, link.producerOutput);
        // Without a type at the other end there is nothing to compare with, so the link is left to
        // the caller. A module with two outputs asked for output 2 gives mine = -1, which differs
        // from any real type, and the link is kept.
        if (theirs >= 0 && mine != theirs) {
            keeper->keepLink(link);
            return true;
        }
    }
    return false;
}

void PendingLinks::keepLink(const Link& link, bool toLatencyPin)
{
    // A link already in the list keeps its first entry, including that entry's toLatencyPin.
    for (const Kept& kept : kept_)
        if (kept.link == link)
            return;
    kept_.push_back({link, toLatencyPin});
}

void PendingLinks::makeKeptLinks(Nodlet& module, NodletGroup& group, uint32_t channelOutputs)
{
    std::vector<Kept> still;
    for (Kept& kept : kept_) {
        Link& link = kept.link;
        const bool produced = link.producerUID == module.uidRef();
        Nodlet* other = endModule(group, produced ? link.listenerUID : link.producerUID, !produced);
        if (!other)
            continue;
        if (kept.toLatencyPin && produced) {
            int32_t at = -1;
            // indexInType counts within one pin type: with channelOutputs 2, sample outputs 0 and
            // 1 are the channels and number 2 is the pin sought, whatever its overall index.
            for (const PinInfo& pin : module.getConnectors(Nodlet::Outputs))
                if (pin.type == SignalSample && pin.indexInType == static_cast<int32_t>(channelOutputs))
                    at = pin.index;
            if (at < 0) {
                still.push_back(kept);
                continue;
            }
            // link refers into the kept entry, so if the type check below fails, the entry is kept
            // with this new index.
            link.producerOutput = at;
        }
        const int32_t mine = produced ? pinType(module, Nodlet::Outputs, link.producerOutput)
                                      : pinType(module, Nodlet::Inputs, link.listenerInput);
        const int32_t theirs = produced ? pinType(*other, Nodlet::Inputs, link.listenerInput)
                                        : pinType(*other, Nodlet::Outputs, link.producerOutput);
        // Testing mine for -1 matters: two missing pins would both give -1 and compare as equal.
        if (mine < 0 || mine != theirs) {
            still.push_back(kept);
            continue;
        }
        // A link the group refuses now (it has it already) is not kept.
        group.linkNodlets(link, true);
    }
    kept_ = std::move(still);
}

std::vector<Link> PendingLinks::keptLinks(const NodletGroup& group) const
{
    std::vector<Link> links;
    for (const Kept& kept : kept_)
        if (endModule(group, kept.link.producerUID, true) && endModule(group, kept.link.listenerUID, false))
            links.push_back(kept.link);
    return links;
}

std::vector<Link> PendingLinks::keptLinksOf(const std::vector<Nodlet*>& modules, bool outsideToo)
{
    // All UIDs are gathered first, so that the test below does not depend on the order of the
    // modules.
    std::unordered_set<std::string> among;
    for (const Nodlet* module : modules)
        if (module)
            among.insert(module->uidRef());
    std::vector<Link> links;
    for (Nodlet* module : modules) {
        auto* keeper = dynamic_cast<PendingLinks*>(module);
        const NodletGroup* group = module ? module->getParentGroup() : nullptr;
        if (!keeper || !group)
            continue;
        for (const Link& link : keeper->keptLinks(*group)) {
            const bool produced = link.producerUID == module->uidRef();
            const std::string& other = produced ? link.listenerUID : link.producerUID;
            // When both ends are keepers, each may hold the same link; the search lets it through
            // once.
            if ((outsideToo || among.count(other)) && std::find(links.begin(), links.end(), link) == links.end())
                links.push_back(link);
        }
    }
    return links;
}

} // namespace tarvik
