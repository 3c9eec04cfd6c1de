/*
 * Changes the group on the canvas and keeps the list of sync sources in step with it. Do and Undo
 * share show(), which gets the UID of the entered or the left group, so both directions take the
 * same steps.
 */
#include "editor/commands/groups/ChangeGroupCommand.h"

#include "editor/commands/history/CommandCanvas.h"
#include "engine/NodletInstance.h"
#include "model/groups/NodletGroup.h"
#include "model/sync/SyncSourceManager.h"

namespace tarvik {

namespace {

// A null group gives false, so show() can pass a leaving group it did not find.
bool followsSync(NodletGroup* group)
{
    return group && group->hasFlags(Nodlet::FlagSyncable) && group->getParentGroup();
}

} // namespace

ChangeGroupCommand::ChangeGroupCommand(NodletGroup* groupLeft, NodletGroup* groupEntered, NodletInstance* instance)
    : CommandBase(_("Change active group"), instance), fromUID_(groupLeft ? groupLeft->uidRef() : std::string()),
      toUID_(groupEntered ? groupEntered->uidRef() : std::string())
{
}

bool ChangeGroupCommand::Do()
{
    markModified();
    return show(toUID_);
}

bool ChangeGroupCommand::Undo()
{
    restoreModified();
    return undone(show(fromUID_));
}

bool ChangeGroupCommand::show(const std::string& targetUID)
{
    CommandCanvas* c = canvas();
    // Read before showGroup replaces it. Without a canvas it stays null, and the command still
    // lists the target and succeeds.
    NodletGroup* leaving = c ? c->shownGroup() : nullptr;
    NodletGroup* target = findGroup(targetUID);
    if (!target)
        return false;
    if (SyncSourceManager* sources = instance_ ? instance_->getSyncSourceManager() : nullptr) {
        if (followsSync(leaving) && leaving != target)
            sources->removeSource(leaving);
        if (followsSync(target))
            sources->addSource(target);
    }
    if (c) {
        c->showGroup(target);
        c->enableParentButton(target->getParentGroup() != nullptr);
    }
    requestRedraw();
    return true;
}

} // namespace tarvik
