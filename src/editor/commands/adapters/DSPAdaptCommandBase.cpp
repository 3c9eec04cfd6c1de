#include "editor/commands/adapters/DSPAdaptCommandBase.h"

#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "model/context/DSPInfo.h"
#include "model/context/GraphChangeHold.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/ParameterPool.h"
#include "util/Log.h"
#include "util/threads/HandoverMutex.h"

#include <memory>

namespace tarvik {

DSPAdaptCommandBase::DSPAdaptCommandBase(const wxString& name, NodletInstance* instance, NodletGroup* parent,
                                         bool resampling, double factor)
    : AdapterCommandBase(name, instance), parentUID_(parent ? parent->uidRef() : std::string()),
      resampling_(resampling), factor_(resampling ? factor : 1.0)
{
}

bool DSPAdaptCommandBase::wrap()
{
    auto* group = dynamic_cast<NodletGroup*>(findNodletByUID(groupUID_));
    NodletGroup* parent = findGroup(parentUID_);
    if (!group || !parent || group->getParentGroup() != parent || !parent->getDSPInfo())
        return false;
    std::string message;
    std::unique_ptr<DSPInfo> inner = DSPAdapter::makeInnerSettings(*parent->getDSPInfo(), resampling_, factor_, message);
    if (!inner) {
        Log::error("%s", message.c_str());
        UserMessenger::message(message, UserMessenger::Error);
        return false;
    }
    // The engine compiles the patch once for the whole change.
    GraphChangeHold hold(getInstance());
    const std::vector<Link> before = parent->getLinks();
    savedLinks_.clear();
    NodletGroup::getLinksOf(parent->getLinks(), groupUID_, savedLinks_);
    const std::vector<PinInfo> groupOutputs = group->getConnectors(1);
    if (!parent->removeNodlet(groupUID_, true, false))
        return false;
    DSPAdapter* adapter = nullptr;
    {
        AdaptingLock lock(instance_, *group);
        try {
            // The group keeps the patch's settings, and the walks the hold
            // keeps running keep running it, until the adapter takes it over
            // (adopt).
            adapter = new DSPAdapter(instance_, group, inner.get(), resampling_, factor_, false);
        } catch (const std::exception& e) {
            Log::error("DSP Adapter: %s", e.what());
        }
        if (adapter) {
            // A redo makes the adapter under the UID of the first, so that
            // later commands naming it still find it.
            if (!adapterUID_.empty() && !findNodletByUID(adapterUID_))
                adapter->setUID(adapterUID_);
            adapterUID_ = adapter->uidRef();
            if (!adapter->init(instance_, parent->getDSPInfo())) {
                adapter->releaseGroup();
                delete adapter;
                adapter = nullptr;
            }
        }
    }
    if (!adapter) {
        parent->addNodlet(group);
        relink(parent, savedLinks_);
        return false;
    }
    parent->addNodlet(adapter);
    ParameterPool::instance()->registerSource(adapter);
    placeBody(adapter, takeBodies(group));
    removeCables(savedLinks_);
    std::vector<Link> moved;
    for (Link link : savedLinks_) {
        if (link.producerUID == groupUID_) {
            const std::vector<PinInfo>& outputs = adapter->getConnectors(1);
            const size_t at = size_t(link.producerOutput);
            if (link.producerOutput < 0 || at >= outputs.size() || at >= groupOutputs.size() ||
                outputs[at].type != groupOutputs[at].type)
                continue;
            link.producerUID = adapterUID_;
        }
        if (link.listenerUID == groupUID_)
            link.listenerUID = adapterUID_;
        moved.push_back(link);
    }
    adopt(parent, *adapter, moved);
    restoreLinkOrder(parent, before);
    requestRedraw();
    return true;
}

void DSPAdaptCommandBase::adopt(NodletGroup* parent, DSPAdapter& adapter, const std::vector<Link>& links)
{
    // The adapter's inputs first; then, in one step, the group reset to the
    // inner settings, its readers turned to the adapter and the walks
    // published: a block runs either the group at the patch's settings or
    // the adapter, and what read the group never hears a module no walk
    // runs (NodletInstance::lockAdopting).
    std::vector<Link> into;
    std::vector<Link> from;
    for (const Link& link : links)
        (link.producerUID == adapterUID_ ? from : into).push_back(link);
    relink(parent, into);
    std::vector<Nodlet*> readers;
    for (const Link& link : from)
        if (Nodlet* reader = parent->getNodlet(link.listenerUID))
            readers.push_back(reader);
    NodletGroup* group = adapter.getGroup();
    HandoverMutex* lock = instance_ ? instance_->getGraphLock() : nullptr;
    if (lock && !instance_->lockAdopting(*group, adapter, readers))
        lock = nullptr;
    adapter.adoptGroup();
    if (instance_ && instance_->getPlayState() == 1) {
        std::vector<Nodlet*> inside;
        group->getChildren(inside);
        for (Nodlet* module : inside)
            module->start();
    }
    std::vector<Link> made;
    for (const Link& link : from)
        if (parent->linkNodlets(link, false))
            made.push_back(link);
    if (instance_) {
        instance_->publishHeldChanges(adapter);
        // A block begun before the walks were published may still run the
        // group as a module of the patch once the fences are down: the step
        // ends when none is left.
        if (lock)
            lock->waitOutBlocks();
    }
    if (lock)
        lock->unlock();
    for (const Link& link : made)
        createCable(link, parent);
}

bool DSPAdaptCommandBase::unwrap()
{
    auto* adapter = dynamic_cast<DSPAdapter*>(findNodletByUID(adapterUID_));
    NodletGroup* parent = findGroup(parentUID_);
    if (!adapter || !parent || adapter->getParentGroup() != parent || !adapter->getGroup())
        return false;
    // The engine compiles the patch once for the whole change.
    GraphChangeHold hold(getInstance());
    const std::vector<Link> before = parent->getLinks();
    ParameterPool::instance()->unregisterSource(adapter);
    std::vector<Link> links;
    NodletGroup::getLinksOf(parent->getLinks(), adapterUID_, links);
    if (!parent->removeNodlet(adapterUID_, true, true)) {
        ParameterPool::instance()->registerSource(adapter);
        return false;
    }
    const BodyPlace place = takeBodies(adapter);
    removeCables(links);
    NodletGroup* group = nullptr;
    {
        AdaptingLock lock(instance_, *adapter);
        group = adapter->getGroup();
        std::vector<Nodlet*> inside;
        group->getChildren(inside);
        for (Nodlet* module : inside)
            module->preDSPInfoChanged();
        for (Nodlet* pin : {group->getInputPinModule(), group->getOutputPinModule()})
            if (pin)
                pin->preDSPInfoChanged();
        group->resetDSPInfo(adapter->getDSPInfo());
        // The adapter's marks for saving are no part of the group itself.
        group->removeProperty(DSPAdapter::kModeProperty);
        group->removeProperty(DSPAdapter::kFactorProperty);
        adapter->releaseGroup();
    }
    // Emptied, the adapter runs nothing: kept to the hold's end as any
    // module an edit removes, while the walks it kept running still name it.
    freeAdapter(adapter);
    groupUID_ = group->uidRef();
    parent->addNodlet(group);
    registerModule(group);
    placeBody(group, place);
    relink(parent, savedLinks_);
    restoreLinkOrder(parent, before);
    requestRedraw();
    return true;
}

void DSPAdaptCommandBase::restoreLinkOrder(NodletGroup* parent, const std::vector<Link>& before)
{
    parent->orderLinksAs(linkOrder_);
    linkOrder_ = before;
}

} // namespace tarvik
