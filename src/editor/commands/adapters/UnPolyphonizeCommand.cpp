/*
 * Swaps a polyphonic adapter for one of its voices and back again. The constructor copies the
 * adapter's settings while it is still there to be asked, because Do hands it to freeAdapter and
 * Undo has to build another from those values. Do and Undo find their modules by UID on each run
 * and keep no pointers between runs. The UIDs and link lists that one direction stores are what
 * the other works from.
 */
#include "editor/commands/adapters/UnPolyphonizeCommand.h"

#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/ParameterPool.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "util/Log.h"

#include <memory>

namespace tarvik {

UnPolyphonizeCommand::UnPolyphonizeCommand(NodletGroup* parent, PolyphonicNodlet* polyphonic,
                                           NodletInstance* instance)
    : AdapterCommandBase(_("UnPolyphonize"), instance), parentUID_(parent ? parent->uidRef() : std::string()),
      polyphonicUID_(polyphonic ? polyphonic->uidRef() : std::string())
{
    if (!polyphonic)
        return;
    voices_ = polyphonic->getPolyphony();
    protection_ = polyphonic->getNoteProtection();
    stealing_ = polyphonic->getStealingPriority();
    retrigger_ = polyphonic->getRetrigger();
}

bool UnPolyphonizeCommand::Do()
{
    markModified();
    auto* poly = dynamic_cast<PolyphonicNodlet*>(findNodletByUID(polyphonicUID_));
    NodletGroup* parent = findGroup(parentUID_);
    // The parent test matters as much as the null tests: the links below are read from this
    // parent's list, so an adapter that now sits in another group is refused before anything is
    // moved.
    if (!poly || !parent || poly->getParentGroup() != parent)
        return false;
    // The engine compiles the patch once for the whole change.
    GraphChangeHold hold(getInstance());
    linkOrder_ = parent->getLinks();
    savedLinks_.clear();
    NodletGroup::getLinksOf(parent->getLinks(), polyphonicUID_, savedLinks_);
    if (!parent->removeNodlet(polyphonicUID_, true, true))
        return false;
    // The parameter links are read before unregisterSource and the output pins before
    // emptyPolyphonic, while the adapter is still whole. The moves further down need both.
    const std::vector<ParameterLinkIds> parameterLinks = parameterLinksOf(poly);
    ParameterPool::instance()->unregisterSource(poly);
    const std::vector<PinInfo> outputs = poly->getConnectors(1);
    NodletGroup* voice = emptyPolyphonic(*poly);
    const BodyPlace place = takeBodies(poly);
    if (!voice) {
        freeAdapter(poly);
        requestRedraw();
        return true;
    }
    groupUID_ = voice->uidRef();
    parent->addNodlet(voice);
    registerModule(voice);
    placeBody(voice, place);
    removeCables(savedLinks_);
    relink(parent, moveLinks(savedLinks_, polyphonicUID_, outputs, voice));
    moveParameterLinks(parameterLinks, polyphonicUID_, voice);
    freeAdapter(poly);
    requestRedraw();
    return true;
}

bool UnPolyphonizeCommand::Undo()
{
    restoreModified();
    auto* group = dynamic_cast<NodletGroup*>(findNodletByUID(groupUID_));
    NodletGroup* parent = findGroup(parentUID_);
    if (groupUID_.empty() || !group || !parent || group->getParentGroup() != parent)
        return undone(false);
    // The engine compiles the patch once for the whole change.
    GraphChangeHold hold(getInstance());
    std::vector<Link> links;
    NodletGroup::getLinksOf(parent->getLinks(), groupUID_, links);
    if (!parent->removeNodlet(groupUID_, true, true))
        return undone(false);
    const BodyPlace place = takeBodies(group);
    removeCables(links);
    std::unique_ptr<PolyphonicNodlet> made;
    // The adapter's constructor can throw, and by now the group has left its parent. The handler
    // therefore puts the group, its body and its links back before it reports failure.
    try {
        made = std::make_unique<PolyphonicNodlet>(instance_, group, voices_);
    } catch (const std::exception& e) {
        Log::error("Group to polyphonise is wrong! %s", e.what());
        parent->addNodlet(group);
        placeBody(group, place);
        relink(parent, links);
        return undone(false);
    }
    PolyphonicNodlet* poly = made.release();
    poly->setNoteProtection(protection_);
    poly->setStealingPriority(stealing_);
    poly->setRetrigger(retrigger_);
    // The old UID is set before the adapter joins the parent, since savedLinks_ name it by that
    // UID. It is then read back, so that the next Do looks for the UID the adapter really holds.
    poly->setUID(polyphonicUID_);
    polyphonicUID_ = poly->uidRef();
    poly->init(instance_, parent->getDSPInfo());
    parent->addNodlet(poly);
    ParameterPool::instance()->registerSource(poly);
    placeBody(poly, place);
    relinkAdapter(parent, savedLinks_, polyphonicUID_);
    // Has to follow relinkAdapter, which makes the links that are put in order here.
    parent->orderLinksAs(linkOrder_);
    requestRedraw();
    return undone(true);
}

} // namespace tarvik
