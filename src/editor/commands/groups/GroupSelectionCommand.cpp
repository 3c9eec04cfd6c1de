/*
 * Moves selected modules into a new group by writing them to a snapshot, deleting the originals
 * and loading the snapshot inside the group. The constructor takes the snapshot, and Undo loads
 * the same one into the parent after removing the group. Modules are therefore new objects after
 * each Do or Undo, and only their UIDs are kept from one run to the next.
 */
#include "editor/commands/groups/GroupSelectionCommand.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"

#include <memory>
#include <unordered_set>

namespace tarvik {

GroupSelectionCommand::GroupSelectionCommand(NodletGroup* parent, const std::vector<GLObject*>& selection,
                                             NodletInstance* instance, const NodletRect& position,
                                             GroupSettingsAsker asker)
    : CommandBase(_("Group Selection"), instance), parentUID_(parent ? parent->uidRef() : std::string()),
      position_(position), asker_(asker ? std::move(asker) : groupSettingsAsker())
{
    std::vector<Nodlet*> modules;
    std::unordered_set<const Nodlet*> seen;
    LinkGathering gathering(links_);
    for (GLObject* object : selection) {
        if (auto* body = dynamic_cast<Body*>(object); body && body->module) {
            // A module that the selection reaches through more than one body is taken once; a
            // second entry would put it into the snapshot twice.
            if (!seen.insert(body->module).second)
                continue;
            modules.push_back(body->module);
            moduleUIDs_.push_back(body->module->uidRef());
            if (parent)
                gathering.addLinksOf(parent->getLinks(), body->module->uidRef());
        } else if (auto* cable = dynamic_cast<Cable*>(object)) {
            gathering.add(cable->link);
        }
    }
    snapshot_ = SelectionSnapshot::write(modules, links_, true);
}

bool GroupSelectionCommand::Do()
{
    NodletGroup* parent = findGroup(parentUID_);
    if (!parent)
        return false;
    auto made = std::make_unique<NodletGroup>(parent);
    made->init(instance_, parent->getDSPInfo());
    made->setGeometry(position_, 0);
    made->author = loginName();
    if (!dialogDone_) {
        newGroupUID_ = made->uidRef();
        GroupSettings answer = GroupSettings::of(made.get());
        if (!asker_ || !asker_(made.get(), answer)) {
            // This is the group's own release(), not the pointer's: made still owns the group and
            // deletes it on return.
            made->release();
            return false;
        }
        settings_ = answer;
        dialogDone_ = true;
    }
    // Only now does the patch change: an open or cancelled dialog leaves
    // the patch as saved.
    markModified();
    made->author = settings_.author;
    made->displayPath = settings_.displayPath;
    // The pins are made while the group stands alone, before addNodlet, which is why placed is
    // false.
    settings_.applyCounts(made.get(), false);
    made->rename(settings_.name.empty() ? std::string(_("Group").ToUTF8().data()) : settings_.name);
    made->versionMajor = settings_.versionMajor;
    made->versionMinor = settings_.versionMinor;
    // A redo makes another object with another UID. It takes the one remembered from the first
    // run, so that Undo and getNewGroupUID() still refer to this group.
    if (made->uidRef() != newGroupUID_)
        made->setUID(newGroupUID_);
    newGroupUID_ = made->uidRef();
    // The engine compiles the patch once for the modules moved.
    GraphChangeHold hold(getInstance());
    NodletGroup* group = made.release();
    parent->addNodlet(group);
    registerModule(group);

    linkOrder_ = parent->getLinks();
    // Gathered again from the parent as it is now, because the constructor's list may be out of
    // date by the time of a redo. Modules no longer in the parent are passed over.
    links_.clear();
    LinkGathering gathering(links_);
    for (const std::string& uid : moduleUIDs_)
        if (parent->getNodlet(uid))
            gathering.addLinksOf(parent->getLinks(), uid);
    const std::vector<Nodlet*> removed = detachModules(parent, moduleUIDs_, links_);
    // Has to come before the loop below, as it reads the modules that the loop deletes.
    pruned_ = prunedExportsOf(removed);
    for (Nodlet* module : removed)
        deleteModule(module);

    SelectionSnapshot::Loaded loaded = SelectionSnapshot::load(snapshot_, group, instance_, false);
    // Registered a second time because the group had no members at the first call.
    registerModule(group);
    markInserted(createBody(group, 30.0));
    reopenWindows(loaded.windows);
    requestRedraw();
    return true;
}

bool GroupSelectionCommand::Undo()
{
    restoreModified();
    NodletGroup* group = findGroup(newGroupUID_);
    NodletGroup* parent = findGroup(parentUID_);
    if (!group || !parent || group->getParentGroup() != parent)
        return undone(false);
    // The engine compiles the patch once for the group going and its
    // members coming back.
    GraphChangeHold hold(getInstance());
    // Read from the parent now rather than from a stored list, so cables drawn to the group after
    // Do are found too.
    std::vector<Link> outer;
    NodletGroup::getLinksOf(parent->getLinks(), group->uidRef(), outer);
    removeCables(outer);
    removeModule(group);
    restoreSnapshot(snapshot_, parent, moduleUIDs_, links_, linkOrder_);
    // Comes after restoreSnapshot, since the modules whose exports return must exist again.
    restoreExports(pruned_);
    requestRedraw();
    return undone(true);
}

} // namespace tarvik
