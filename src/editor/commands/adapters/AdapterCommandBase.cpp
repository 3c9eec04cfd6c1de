/*
 * Helpers for swapping a module for an adapter, or back, while the patch may be running. A caller
 * takes the old module's bodies, places one for the replacement, rewrites the saved links to its
 * UID and makes them again with their cables. Saved records name modules by UID, and parameters by
 * owner UID and id, because pointers go stale once an adapter is freed. Steps that disturb the
 * running graph hold AdaptingLock, and a removed adapter is handed to the instance for freeing.
 */
#include "editor/commands/adapters/AdapterCommandBase.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Scene.h"
#include "engine/NodletInstance.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterLink.h"
#include "model/parameters/ParameterPool.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "util/threads/HandoverMutex.h"

#include <cmath>

namespace tarvik {

AdapterCommandBase::AdaptingLock::AdaptingLock(NodletInstance* instance, Nodlet& changed)
    : mutex_(instance ? instance->getGraphLock() : nullptr)
{
    // When lockAdapting returns false the pointer is cleared, so that the destructor does not
    // unlock; without an instance it is null from the start.
    if (mutex_ && !instance->lockAdapting(changed))
        mutex_ = nullptr;
}

AdapterCommandBase::AdaptingLock::~AdaptingLock()
{
    if (mutex_)
        mutex_->unlock();
}

AdapterCommandBase::BodyPlace AdapterCommandBase::takeBodies(Nodlet* module) const
{
    BodyPlace place;
    Scene* s = scene();
    if (!s || !module)
        return place;
    std::vector<Body*> bodies;
    s->bodiesOf(module, bodies);
    if (bodies.empty())
        return place;
    // Copied before the bodies are deleted below. With no scene or no body, the answer is the zero
    // place.
    place = {bodies.back()->position, bodies.back()->width, bodies.back()->height};
    for (GLObject* body : s->removeChildren(std::vector<GLObject*>(bodies.begin(), bodies.end())))
        delete body;
    return place;
}

void AdapterCommandBase::placeBody(Nodlet* module, const BodyPlace& place) const
{
    // The module must already be in its group, since the parent group picks the scene; if no scene
    // shows that group, no body is made. Sizes lose their fraction: 120.7 becomes 120.
    Scene* s = module ? sceneShowing(module->getParentGroup()) : nullptr;
    if (s)
        Body::create(s, module, place.position, std::trunc(place.width), std::trunc(place.height));
}

void AdapterCommandBase::relink(NodletGroup* group, const std::vector<Link>& links) const
{
    for (const Link& link : links)
        if (group->linkNodlets(link, true))
            createCable(link, group);
}

void AdapterCommandBase::relinkAdapter(NodletGroup* group, const std::vector<Link>& links,
                                       const std::string& adapterUID) const
{
    std::vector<Link> into;
    std::vector<Link> from;
    // A link from the adapter to itself counts as outgoing. With adapter P, X to P is made first,
    // and P to Y only after the publishing.
    for (const Link& link : links)
        (link.producerUID == adapterUID ? from : into).push_back(link);
    relink(group, into);
    if (Nodlet* adapter = instance_ ? findNodletByUID(adapterUID) : nullptr)
        instance_->publishHeldChanges(*adapter);
    relink(group, from);
}

int32_t AdapterCommandBase::matchingOutput(const std::vector<PinInfo>& fromOutputs, int32_t index, Nodlet* to)
{
    for (const PinInfo& from : fromOutputs) {
        if (from.index != index)
            continue;
        // Positions may differ between the modules: if output 2 has indexInType 1, the answer is
        // the index of the output of `to` with the same type and indexInType 1, which may be 3.
        for (const PinInfo& pin : to->getConnectors(1))
            if (pin.type == from.type && pin.indexInType == from.indexInType)
                return pin.index;
    }
    return -1;
}

std::vector<Link> AdapterCommandBase::moveLinks(const std::vector<Link>& links, const std::string& from,
                                                const std::vector<PinInfo>& fromOutputs, Nodlet* to)
{
    std::vector<Link> moved;
    for (Link link : links) {
        if (link.producerUID == from) {
            // An output without a counterpart gives -1 and its link is dropped; input numbers stay
            // as they are. A link from the module to itself has both ends rewritten.
            link.producerOutput = matchingOutput(fromOutputs, link.producerOutput, to);
            if (link.producerOutput < 0)
                continue;
            link.producerUID = to->uidRef();
        }
        if (link.listenerUID == from)
            link.listenerUID = to->uidRef();
        moved.push_back(link);
    }
    return moved;
}

std::vector<AdapterCommandBase::ParameterLinkIds> AdapterCommandBase::parameterLinksOf(ParameterSource* source)
{
    std::vector<ParameterLink> links;
    ParameterPool::instance()->getLinksOf(source, links);
    std::vector<ParameterLinkIds> ids;
    for (const ParameterLink& link : links)
        if (link.producer && link.listener && link.producer->getOwner() && link.listener->getOwner())
            ids.push_back({link.producer->getOwner()->getUID(), link.producer->getId(),
                           link.listener->getOwner()->getUID(), link.listener->getId()});
    return ids;
}

void AdapterCommandBase::moveParameterLinks(const std::vector<ParameterLinkIds>& links, const std::string& from,
                                            Nodlet* to)
{
    auto resolve = [&](const std::string& uid, int id) -> Parameter* {
        // The UID in `from` is not looked up, as its module may have left the patch by now. A link
        // between two of its own parameters lands on `to` at both ends.
        Nodlet* owner = uid == from ? to : findNodletByUID(uid);
        return owner ? owner->getParameter(id) : nullptr;
    };
    for (const ParameterLinkIds& link : links) {
        Parameter* producer = resolve(link.producerUID, link.producerId);
        Parameter* listener = resolve(link.listenerUID, link.listenerId);
        if (producer && listener)
            ParameterPool::instance()->link(producer, listener, nullptr, true);
    }
}

NodletGroup* AdapterCommandBase::emptyPolyphonic(PolyphonicNodlet& adapter) const
{
    {
        // The lock covers only the release of the voices and is dropped before the first voice is
        // taken.
        AdaptingLock lock(instance_, adapter);
        adapter.releaseVoices();
    }
    return adapter.takeFirstVoice();
}

void AdapterCommandBase::freeAdapter(Nodlet* adapter) const
{
    // Without an instance the adapter is deleted at once, so callers must not touch it after this
    // call.
    if (instance_)
        instance_->freeRemoved(adapter);
    else
        delete adapter;
}

} // namespace tarvik
