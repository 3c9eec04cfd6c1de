/*
 * Writes the selection as text once, at construction, and lets the mode decide whether Do puts
 * that text on the clipboard, removes the modules from their group, or both. Removal notes the
 * links, their order and the pruned exports, which Undo needs besides the text to rebuild what was
 * there. Group and modules are kept as UIDs and looked up on each run, because an undo builds new
 * module objects.
 */
#include "editor/commands/modules/CutSelectionCommand.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/commands/history/Clipboard.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"

#include <algorithm>

namespace tarvik {

CutSelectionCommand::CutSelectionCommand(NodletGroup* group, const std::vector<GLObject*>& selection,
                                         NodletInstance* instance, int32_t mode, const wxString& name)
    : CommandBase(name, instance), groupUID_(group ? group->uidRef() : std::string()), mode_(mode)
{
    std::vector<Nodlet*> modules;
    SelectionSnapshot::collect(selection, modules, links_);
    LinkGathering gathering(links_);
    for (Nodlet* module : modules) {
        moduleUIDs_.push_back(module->uidRef());
        // A copy keeps just the links that collect found. Cut and delete also need the links to
        // modules outside the selection, or Undo could not join them again.
        if (mode_ != Copy && group)
            gathering.addLinksOf(group->getLinks(), module->uidRef());
    }
    snapshot_ = SelectionSnapshot::write(modules, links_, mode_ != Copy);
}

bool CutSelectionCommand::actsOn(const std::vector<GLObject*>& selection)
{
    for (GLObject* object : selection) {
        if (auto* body = dynamic_cast<Body*>(object); body && body->module)
            return true;
        if (dynamic_cast<Cable*>(object))
            return true;
    }
    return false;
}

bool CutSelectionCommand::Do()
{
    if (mode_ != Copy)
        markModified();
    if (mode_ != Delete)
        Clipboard::current()->setText(snapshot_);
    if (mode_ == Copy)
        return true;
    NodletGroup* group = findGroup(groupUID_);
    if (!group)
        return false;
    // The order has to be read while the group still has its links, before detachModules takes
    // them out.
    linkOrder_ = group->getLinks();
    // The engine compiles the patch once for the whole selection.
    GraphChangeHold hold(getInstance());
    // Links can be added between construction and Do, so the list is completed here for the
    // modules still in the group.
    LinkGathering gathering(links_);
    for (const std::string& uid : moduleUIDs_)
        if (group->getNodlet(uid))
            gathering.addLinksOf(group->getLinks(), uid);
    const std::vector<Nodlet*> removed = detachModules(group, moduleUIDs_, links_);
    // The exports are worked out from the module objects, so this must come before these are
    // deleted.
    pruned_ = prunedExportsOf(removed);
    for (Nodlet* module : removed)
        deleteModule(module);
    requestRedraw();
    return true;
}

bool CutSelectionCommand::Undo()
{
    if (mode_ != Copy)
        restoreModified();
    if (mode_ != Delete) {
        Clipboard* clipboard = Clipboard::current();
        std::string held;
        if (clipboard->getText(held) && held == snapshot_)
            clipboard->clear();
    }
    if (mode_ != Copy) {
        NodletGroup* group = findGroup(groupUID_);
        if (!group)
            return undone(false);
        // The modules have to exist again under their UIDs before the exports of them can be put
        // back.
        restoreSnapshot(snapshot_, group, moduleUIDs_, links_, linkOrder_);
        restoreExports(pruned_);
    }
    requestRedraw();
    return mode_ == Copy ? true : undone(true);
}

} // namespace tarvik
