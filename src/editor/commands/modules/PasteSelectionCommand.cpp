/*
 * Builds modules and links from clipboard text read at construction, and removes them again by the
 * UIDs noted in Do. Do checks the text, loads it into the group, shifts the new modules, and only
 * then makes their bodies, cables and windows. The first successful load also fixes the UID map
 * and the shift that later redos use, so the position and the names stay the same.
 */
#include "editor/commands/modules/PasteSelectionCommand.h"

#include "document/xml/XMLSerializer.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/history/Clipboard.h"
#include "editor/commands/history/CommandCanvas.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "engine/NodletInstance.h"
#include "engine/services/PatchDocument.h"
#include "model/context/GraphChangeHold.h"
#include "model/context/GroupAccess.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "util/Log.h"

#include <algorithm>

namespace tarvik {

namespace {

// What the whole patch holds, at every depth, as its file will.
size_t modulesOfPatch(NodletInstance* instance)
{
    // Any missing step, be it the instance, the document or the root group, ends in a null group
    // for the count.
    PatchDocument* document = instance ? instance->getDocument() : nullptr;
    GroupAccess* root = document ? document->getRootGroup() : nullptr;
    return XMLSerializer::savedModuleCount(root ? dynamic_cast<NodletGroup*>(root->asGroupNodlet()) : nullptr);
}

} // namespace

PasteSelectionCommand::PasteSelectionCommand(NodletGroup* group, NodletInstance* instance)
    : CommandBase(_("Paste Selection"), instance), groupUID_(group ? group->uidRef() : std::string())
{
    Clipboard* clipboard = Clipboard::current();
    // A clipboard that offers text this could not take is told apart from
    // one that holds nothing to paste.
    offered_ = clipboard->getText(text_) || clipboard->hasText();
}

void PasteSelectionCommand::refuse(const std::string& reason) const
{
    const std::string message = std::string(_("Cannot paste").utf8_str()) + ": " + reason;
    Log::error("%s", message.c_str());
    UserMessenger::message(message, UserMessenger::Error);
}

void PasteSelectionCommand::setPastePosition(float x, float y)
{
    hasPosition_ = true;
    x_ = x;
    y_ = y;
}

bool PasteSelectionCommand::Do()
{
    // With no text the command fails before the patch is marked modified. The user gets a message
    // only if the clipboard had offered text.
    if (text_.empty()) {
        if (offered_)
            refuse("the clipboard's text could not be read or is empty");
        return false;
    }
    markModified();
    NodletGroup* group = findGroup(groupUID_);
    if (!group)
        return false;
    std::string reason;
    // The modules already in the patch are passed along, so the check can take account of them as
    // well as of the text's own.
    if (!SelectionSnapshot::check(text_, reason, modulesOfPatch(instance_))) {
        refuse(reason);
        return false;
    }
    // A redo builds the modules under the UIDs of the first paste, so that
    // later commands naming them still find them.
    SelectionSnapshot::Loaded loaded =
        SelectionSnapshot::load(text_, group, instance_, false, done_ ? &firstUIDs_ : nullptr);
    // Both lists are renewed on each run, because Undo removes exactly what they name.
    pasted_ = loaded.added;
    pastedLinks_ = loaded.addedLinks;
    if (!loaded.ok)
        return false;
    if (!done_) {
        // A paste count of 2 gives a shift of 20 units on both axes. A missing canvas gives none.
        firstUIDs_ = loaded.replaced;
        // Callers count the paste after the first Do: a redo must not read
        // the count again.
        CommandCanvas* c = canvas();
        offset_ = 10.0f * float(c ? c->currentPasteCount() : 0);
    }
    done_ = true;
    if (Scene* s = scene())
        s->deselectAll();
    std::vector<Nodlet*> modules;
    for (const std::string& uid : pasted_)
        if (Nodlet* module = group->getNodlet(uid))
            modules.push_back(module);
    // The geometry is settled before the bodies are made, and all bodies are made before the first
    // cable.
    place(modules);
    for (Nodlet* module : modules) {
        registerModule(module);
        markInserted(createBody(module, 30.0));
    }
    for (const Link& link : pastedLinks_)
        markInserted(createCable(link, group));
    reopenWindows(loaded.windows);
    requestRedraw();
    return true;
}

void PasteSelectionCommand::place(const std::vector<Nodlet*>& modules) const
{
    float dx;
    float dy;
    if (hasPosition_) {
        float anchorX = 12345.0f;
        float anchorY = -12345.0f;
        // A module becomes the anchor when it lies further left and has a larger y than the one
        // held so far. With modules at (100, 50) and (40, 80) the second wins, and a paste
        // position of (200, 300) then shifts both by 160 and 220.
        for (Nodlet* module : modules) {
            const NodletRect r = module->getGeometry(0);
            if (r.x < anchorX && r.y > anchorY) {
                anchorX = r.x;
                anchorY = r.y;
            }
        }
        dx = x_ - anchorX;
        dy = y_ - anchorY;
    } else {
        dx = dy = offset_;
    }
    // Each module moves by the same amount, so the layout within the paste is kept.
    for (Nodlet* module : modules) {
        NodletRect r = module->getGeometry(0);
        r.x += dx;
        r.y += dy;
        module->setGeometry(r, 0);
    }
}

bool PasteSelectionCommand::Undo()
{
    restoreModified();
    NodletGroup* group = findGroup(groupUID_);
    if (!group)
        return undone(false);
    // The engine compiles the patch once for the whole paste.
    GraphChangeHold hold(getInstance());
    // The modules are deleted only after they have been detached from the group together with the
    // pasted links.
    for (Nodlet* module : detachModules(group, pasted_, pastedLinks_))
        deleteModule(module);
    requestRedraw();
    return undone(true);
}

} // namespace tarvik
