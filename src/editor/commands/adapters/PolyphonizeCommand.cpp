/*
 * Do takes the group out of its parent, builds a polyphonic adapter around it and moves its body
 * and links to the adapter; Undo empties the adapter and puts its first voice back as the group.
 * Between them they share the UIDs, the group's links and the parent's link order, which a Do that
 * gets as far as the change records afresh. Both work inside a GraphChangeHold, which must span
 * the whole swap, since a removed adapter may be kept until the hold ends.
 */
#include "editor/commands/adapters/PolyphonizeCommand.h"

#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/ParameterPool.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "util/Log.h"

#include <memory>

namespace tarvik {

PolyphonizeCommand::PolyphonizeCommand(NodletGroup* parent, Nodlet* group, NodletInstance* instance, int32_t voices,
                                       int32_t protection, int32_t stealing, bool retrigger)
    : AdapterCommandBase(_("Polyphonize"), instance), parentUID_(parent ? parent->uidRef() : std::string()),
      groupUID_(group ? group->uidRef() : std::string()), voices_(voices), stealing_(stealing),
      protection_(protection), retrigger_(retrigger)
{
}

bool PolyphonizeCommand::Do()
{
    markModified();
    auto* group = dynamic_cast<NodletGroup*>(findNodletByUID(groupUID_));
    NodletGroup* parent = findGroup(parentUID_);
    if (!group || !parent || group->getParentGroup() != parent)
        return false;
    std::string why;
    if (!PolyphonicNodlet::canServe(group, why)) {
        Log::error("Group to polyphonise is wrong! %s", why.c_str());
        return false;
    }
    // The engine compiles the patch once for the whole change.
    GraphChangeHold hold(getInstance());
    linkOrder_ = parent->getLinks();
    savedLinks_.clear();
    // Copied while the group is still in the parent. The records name the group, so the failure
    // path below and Undo can relink them unchanged.
    NodletGroup::getLinksOf(parent->getLinks(), groupUID_, savedLinks_);
    // Copied now because moveLinks needs the group's outputs after the adapter has taken the group
    // over.
    const std::vector<PinInfo> groupOutputs = group->getConnectors(1);
    if (!parent->removeNodlet(groupUID_, true, false))
        return false;
    std::unique_ptr<PolyphonicNodlet> made;
    try {
        made = std::make_unique<PolyphonicNodlet>(instance_, group, uint64_t(voices_));
    } catch (const std::exception& e) {
        Log::error("Group to polyphonise is wrong! %s", e.what());
        parent->addNodlet(group);
        relink(parent, savedLinks_);
        return false;
    }
    PolyphonicNodlet* poly = made.release();
    poly->setNoteProtection(protection_);
    poly->setStealingPriority(stealing_);
    poly->setRetrigger(retrigger_);
    // A redo makes the adapter under the UID of the first, so that later
    // commands naming it still find it.
    if (!polyphonicUID_.empty() && findNodletByUID(polyphonicUID_) == nullptr)
        poly->setUID(polyphonicUID_);
    // Read back because the adapter keeps its own UID when another module holds the old one, and
    // Undo must find it by the one it has.
    polyphonicUID_ = poly->uidRef();
    poly->init(instance_, parent->getDSPInfo());
    parent->addNodlet(poly);
    ParameterPool::instance()->registerSource(poly);
    placeBody(poly, takeBodies(group));
    removeCables(savedLinks_);
    if (instance_ && instance_->getPlayState() == 1)
        poly->start();
    // With group G and adapter P, X to G and G to Y become X to P and P to Y. Links whose output
    // has no match are missing only from this moved copy; savedLinks_ still has them for Undo.
    relinkAdapter(parent, moveLinks(savedLinks_, groupUID_, groupOutputs, poly), polyphonicUID_);
    requestRedraw();
    return true;
}

bool PolyphonizeCommand::Undo()
{
    restoreModified();
    auto* poly = dynamic_cast<PolyphonicNodlet*>(findNodletByUID(polyphonicUID_));
    NodletGroup* parent = findGroup(parentUID_);
    if (!poly || !parent || poly->getParentGroup() != parent)
        return undone(false);
    // The engine compiles the patch once for the whole change.
    GraphChangeHold hold(getInstance());
    // Read before the source is unregistered and the adapter freed; the links are made again at
    // the end.
    const std::vector<ParameterLinkIds> parameterLinks = parameterLinksOf(poly);
    ParameterPool::instance()->unregisterSource(poly);
    std::vector<Link> links;
    // These name the adapter and serve only to remove its cables; the group is relinked from
    // savedLinks_.
    NodletGroup::getLinksOf(parent->getLinks(), polyphonicUID_, links);
    parent->removeNodlet(polyphonicUID_, true, true);
    const BodyPlace place = takeBodies(poly);
    removeCables(links);
    // The group must be out of the adapter before freeAdapter, which may delete the adapter at
    // once.
    NodletGroup* group = emptyPolyphonic(*poly);
    freeAdapter(poly);
    if (!group)
        return undone(false);
    parent->addNodlet(group);
    registerModule(group);
    placeBody(group, place);
    relink(parent, savedLinks_);
    // Comes after relink, because the order can only be given to links that exist again.
    parent->orderLinksAs(linkOrder_);
    requestRedraw();
    // The group is back in the patch by now and stands in for the adapter's UID, which no longer
    // needs to be found.
    moveParameterLinks(parameterLinks, polyphonicUID_, group);
    return undone(true);
}

} // namespace tarvik
