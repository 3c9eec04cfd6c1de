/*
 * Carries a module's cables across a rebuild of its pins. The links are copied and taken off the
 * group, the old pin lists and channel count are recorded, the rebuild runs, and each copied link
 * is then translated from its old pin to a new one. A link with no new pin is dropped, except a
 * latency link, which a PendingLinks module keeps.
 */
#include "hosts/common/PluginRelink.h"

#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "model/groups/PendingLinks.h"
#include "model/module/Nodlet.h"
#include "util/threads/MutexOLD.h"

#include <algorithm>
#include <vector>

namespace tarvik {

namespace {

// The index within its type the old pin's link goes to now; -1: dropped.
int32_t wantedIndex(const PinInfo& old, bool produced, uint32_t oldChannels, uint32_t newChannels)
{
    // Inputs and outputs other than samples keep their index; the search after the rebuild finds
    // out whether such a pin still exists.
    if (!produced || old.type != SignalSample)
        return old.indexInType;
    // The latency pin sits just past the channels, so it moves with their count: from 2 channels
    // to 4, index 2 becomes 4.
    if (static_cast<uint32_t>(old.indexInType) == oldChannels)
        return static_cast<int32_t>(newChannels);
    // From 4 channels to 2, index 1 stays but index 2 gives -1, since a latency pin would now sit
    // there.
    return static_cast<uint32_t>(old.indexInType) < newChannels ? old.indexInType : -1;
}

} // namespace

void relinkAroundRebuild(Nodlet& module, const std::function<void()>& rebuild,
                         const std::function<uint32_t()>& channelOutputs)
{
    const bool wasEnabled = module.isEnabled();
    module.setEnabled(false);
    NodletGroup* group = module.getParentGroup();
    std::vector<Link> links;
    std::vector<Nodlet*> readers;
    if (group) {
        NodletGroup::getLinksOf(group->getLinks(), module.uidRef(), links);
        for (const Link& link : links) {
            if (link.producerUID == module.uidRef())
                readers.push_back(group->getNodlet(link.listenerUID));
            group->unlinkNodlets(link, true);
        }
    }
    // Copies, since the links' old pin numbers must still be looked up after the rebuild has
    // changed the module's lists.
    const std::vector<PinInfo> oldInputs = module.getConnectors(Nodlet::Inputs);
    const std::vector<PinInfo> oldOutputs = module.getConnectors(Nodlet::Outputs);
    const uint32_t oldChannels = channelOutputs();
    {
        NodletContext* context = module.getContext();
        MutexOLD* graph = context ? context->getGraphLock() : nullptr;
        const bool locked = graph && context->lockPinRebuild(module, readers);
        rebuild();
        if (locked)
            graph->unlock();
    }
    const uint32_t newChannels = channelOutputs();
    std::vector<Link> latencyLinks;
    for (Link link : links) {
        const bool produced = link.producerUID == module.uidRef();
        const std::vector<PinInfo>& before = produced ? oldOutputs : oldInputs;
        const std::vector<PinInfo>& after = module.getConnectors(produced ? Nodlet::Outputs : Nodlet::Inputs);
        const int32_t at = produced ? link.producerOutput : link.listenerInput;
        if (at < 0 || static_cast<size_t>(at) >= before.size())
            continue;
        const PinInfo& old = before[static_cast<size_t>(at)];
        const int32_t wanted = wantedIndex(old, produced, oldChannels, newChannels);
        const bool latencyPin = produced && old.type == SignalSample &&
                                static_cast<uint32_t>(old.indexInType) == oldChannels;
        const auto found = std::find_if(after.begin(), after.end(), [&](const PinInfo& pin) {
            return wanted >= 0 && pin.type == old.type && pin.indexInType == wanted;
        });
        // Only the module's own end of the link is rewritten; the other end keeps its pin number.
        if (found != after.end()) {
            (produced ? link.producerOutput : link.listenerInput) = found->index;
            group->linkNodlets(link, true);
        } else if (latencyPin) {
            // The latency pin's cable waits for the pin to come back.
            latencyLinks.push_back(link);
        }
    }
    // Links kept earlier are tried first; this rebuild's latency links, which have just found no
    // pin, are handed over afterwards.
    if (auto* keeper = dynamic_cast<PendingLinks*>(&module); keeper && group) {
        keeper->makeKeptLinks(module, *group, newChannels);
        for (const Link& link : latencyLinks)
            keeper->keepLink(link, true);
    }
    module.setEnabled(wasEnabled);
}

} // namespace tarvik
