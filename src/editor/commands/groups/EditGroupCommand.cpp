/*
 * Changes a group's texts and, below the root, rebuilds its connector pins without losing the
 * cables that still fit. The constructor records the old settings, pins and links; Do asks for new
 * settings, unlinks, rebuilds the pins and links again through an old-to-new index map. Undo takes
 * off the links Do made, rebuilds the old pins and makes the recorded links again, which then need
 * no mapping. The links Do made are kept in the remapped lists, because Undo can only unlink what
 * is there now.
 */
#include "editor/commands/groups/EditGroupCommand.h"

#include "editor/commands/history/CommandCanvas.h"
#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"

namespace tarvik {

EditGroupCommand::EditGroupCommand(NodletGroup* group, NodletInstance* instance, GroupSettingsAsker asker)
    : CommandBase(_("Edit group properties"), instance), groupUID_(group ? group->uidRef() : std::string()),
      root_(!group || !group->getParentGroup()), old_(GroupSettings::of(group)),
      asker_(asker ? std::move(asker) : groupSettingsAsker())
{
    if (!group || root_)
        return;
    // The group's UID occurs in two lists. In the parent's list it stands for the group as a
    // module among others, in the group's own list for its boundary pins seen from inside.
    NodletGroup::getLinksOf(group->getParentGroup()->getLinks(), group->uidRef(), outerLinks_);
    NodletGroup::getLinksOf(group->getLinks(), group->uidRef(), innerLinks_);
    oldInputs_ = group->getConnectors(0);
    oldOutputs_ = group->getConnectors(1);
}

std::vector<int32_t> EditGroupCommand::indexMap(const std::vector<PinInfo>& oldPins,
                                                const std::vector<PinInfo>& newPins)
{
    // Entries stand at the old pin's position in oldPins and hold the new pin's index. With old
    // pins sample 0, sample 1, MIDI 0 and new pins sample 0, MIDI 0 at indices 0 and 1, the map is
    // 0, -1, 1: the MIDI cable moves from 2 to 1 and the second sample cable is dropped.
    std::vector<int32_t> map(oldPins.size(), -1);
    for (size_t i = 0; i < oldPins.size(); ++i)
        for (const PinInfo& pin : newPins)
            if (pin.type == oldPins[i].type && pin.indexInType == oldPins[i].indexInType) {
                map[i] = pin.index;
                break;
            }
    return map;
}

namespace {
// The mapped index of a pin index, or -1.
int32_t mapped(const std::vector<PinInfo>& oldPins, const std::vector<int32_t>& map, int32_t index)
{
    // The map goes by position in oldPins while a link carries the pin's own index, hence the
    // search. An index that no old pin has gives -1, the same as a dropped pin.
    for (size_t i = 0; i < oldPins.size(); ++i)
        if (oldPins[i].index == index)
            return map[i];
    return -1;
}

// The listeners of the links from the group's outputs: they read the group
// through the walks a hold keeps running while its pins are rebuilt.
std::vector<Nodlet*> readersOf(NodletGroup& group, NodletGroup& owner, const std::vector<Link>& outerLinks)
{
    // A module fed by two cables from the group is listed twice.
    std::vector<Nodlet*> readers;
    for (const Link& link : outerLinks)
        if (link.producerUID == group.uidRef())
            readers.push_back(owner.getNodlet(link.listenerUID));
    return readers;
}

// A pin with no old counterpart of its type and index within that type keeps the name it has.
void nameLike(std::vector<PinInfo>& pins, const std::vector<PinInfo>& named)
{
    for (PinInfo& pin : pins)
        for (const PinInfo& old : named)
            if (old.type == pin.type && old.indexInType == pin.indexInType)
                pin.name = old.name;
}
} // namespace

void EditGroupCommand::remapBoundaryLinks(NodletGroup* group, const std::vector<PinInfo>& oldPins,
                                          const std::vector<PinInfo>& newPins, const std::vector<Link>& outerLinks,
                                          std::vector<Link>& out, int32_t direction)
{
    const std::vector<int32_t> map = indexMap(oldPins, newPins);
    // Each link is taken by value, so changing its index leaves the recorded list as it was for
    // Undo and for the next Do.
    for (Link link : outerLinks) {
        const bool produces = link.producerUID == group->uidRef();
        if (direction == 0 && !produces) {
            link.listenerInput = mapped(oldPins, map, link.listenerInput);
            if (link.listenerInput >= 0)
                out.push_back(link);
        } else if (direction == 1 && produces) {
            link.producerOutput = mapped(oldPins, map, link.producerOutput);
            if (link.producerOutput >= 0)
                out.push_back(link);
        }
    }
}

// The name and path are written only where the two settings differ, so an edit of the version
// alone does not call rename. Undo passes the same two settings the other way round.
void EditGroupCommand::applyTexts(NodletGroup* group, const GroupSettings& to, const GroupSettings& from) const
{
    group->author = to.author;
    group->versionMajor = to.versionMajor;
    group->versionMinor = to.versionMinor;
    if (to.name != from.name)
        group->rename(to.name);
    if (to.displayPath != from.displayPath)
        group->displayPath = to.displayPath;
}

void EditGroupCommand::setEnabledInside(NodletGroup* group, bool on)
{
    // The group's own flag, its children's and its pin modules'.
    group->setEnabled(on);
}

void EditGroupCommand::reshow() const
{
    if (CommandCanvas* c = canvas())
        if (NodletGroup* shown = c->shownGroup())
            c->showGroup(shown);
}

bool EditGroupCommand::Do()
{
    NodletGroup* group = findGroup(groupUID_);
    if (!group)
        return false;
    // Runs until one Do has gone through; a redo then reuses new_. The dialog works on a copy of
    // the old settings, so a cancel leaves new_ untouched.
    if (!dialogDone_) {
        GroupSettings answer = old_;
        if (!asker_ || !asker_(group, answer))
            return false;
        new_ = answer;
        // The root keeps its connector counts whatever the dialog answered.
        if (root_)
            new_.inputs = old_.inputs, new_.outputs = old_.outputs;
    }
    // Only now does the patch change: an open or cancelled dialog leaves
    // the patch as saved.
    markModified();
    NodletGroup* owner = group->getParentGroup();
    if (!root_ && owner) {
        // The engine compiles the patch once for the pins and links changed.
        GraphChangeHold hold(getInstance());
        // Taken afresh by each Do, before the unlinking below changes both lists.
        ownerOrder_ = owner->getLinks();
        groupOrder_ = group->getLinks();
        setEnabledInside(group, false);
        // Links name pins by index, and the rebuild may give the same index to another pin. Both
        // sets are therefore unlinked first and linked again only with mapped indices.
        for (const Link& link : innerLinks_)
            group->unlinkNodlets(link, true);
        for (const Link& link : outerLinks_)
            owner->unlinkNodlets(link, true);
        // The readers come from the recorded links, since the owner's own list has just lost them.
        new_.applyCounts(group, true, readersOf(*group, *owner, outerLinks_));
        nameLike(group->getConnectors(0), oldInputs_);
        nameLike(group->getConnectors(1), oldOutputs_);
        remappedOuter_.clear();
        remapBoundaryLinks(group, oldInputs_, group->getConnectors(0), outerLinks_, remappedOuter_, 0);
        remapBoundaryLinks(group, oldOutputs_, group->getConnectors(1), outerLinks_, remappedOuter_, 1);
        for (const Link& link : remappedOuter_)
            owner->linkNodlets(link, true);
        const std::vector<int32_t> inMap = indexMap(oldInputs_, group->getConnectors(0));
        const std::vector<int32_t> outMap = indexMap(oldOutputs_, group->getConnectors(1));
        remappedInner_.clear();
        // Seen from inside, the group's inputs produce and its outputs listen, so producerOutput
        // is looked up among the old inputs and listenerInput among the old outputs. A link
        // running straight from an input to an output goes through both lookups and stays only if
        // both pins do.
        for (Link link : innerLinks_) {
            if (link.producerUID == group->uidRef())
                link.producerOutput = mapped(oldInputs_, inMap, link.producerOutput);
            if (link.listenerUID == group->uidRef())
                link.listenerInput = mapped(oldOutputs_, outMap, link.listenerInput);
            if (link.producerOutput < 0 || link.listenerInput < 0)
                continue;
            group->linkNodlets(link, true);
            remappedInner_.push_back(link);
        }
        setEnabledInside(group, true);
        reshow();
    }
    applyTexts(group, new_, old_);
    requestRedraw();
    dialogDone_ = true;
    return true;
}

bool EditGroupCommand::Undo()
{
    restoreModified();
    NodletGroup* group = findGroup(groupUID_);
    if (!group)
        return undone(false);
    applyTexts(group, old_, new_);
    NodletGroup* owner = group->getParentGroup();
    if (!root_ && owner) {
        GraphChangeHold hold(getInstance());
        setEnabledInside(group, false);
        // These are the links as Do left them, with the new indices. They have to go before the
        // pins are rebuilt, as in Do.
        for (const Link& link : remappedInner_)
            group->unlinkNodlets(link, true);
        for (const Link& link : remappedOuter_)
            owner->unlinkNodlets(link, true);
        old_.applyCounts(group, true, readersOf(*group, *owner, remappedOuter_));
        nameLike(group->getConnectors(0), oldInputs_);
        nameLike(group->getConnectors(1), oldOutputs_);
        // The old counts are back, so the links recorded by the constructor fit as they are,
        // including those Do had to drop.
        for (const Link& link : innerLinks_)
            group->linkNodlets(link, true);
        for (const Link& link : outerLinks_)
            owner->linkNodlets(link, true);
        // Relinking appends: the saved patch lists the links in their old order.
        group->orderLinksAs(groupOrder_);
        owner->orderLinksAs(ownerOrder_);
        remappedInner_.clear();
        remappedOuter_.clear();
        setEnabledInside(group, true);
        reshow();
    }
    requestRedraw();
    return undone(true);
}

} // namespace tarvik
