/*
 * Clears the custom body colour of the selected modules. Do records each colour by UID before
 * clearing it, and Undo restores only what that map holds.
 */
#include "editor/commands/modules/ResetColourCommand.h"

#include "model/module/Nodlet.h"

namespace tarvik {

ResetColourCommand::ResetColourCommand(const std::vector<GLObject*>& selection, NodletInstance* instance)
    : ChangeColourCommand(_("Reset nodlets colour"), selection, instance)
{
}

bool ResetColourCommand::Do()
{
    markModified();
    for (const std::string& uid : getModuleUIDs()) {
        Nodlet* module = findNodletByUID(uid);
        if (!module)
            continue;
        // A UID already in the map keeps its first recorded colour on a redo. A module without a
        // custom colour gets no entry, so Undo skips it.
        if (module->hasCustomBodyColour() && !old_.count(uid)) {
            const float* c = module->getCustomBodyColour();
            old_[uid] = {c[0], c[1], c[2], c[3]};
        }
        applyColour(module, nullptr);
    }
    requestRedraw();
    return true;
}

bool ResetColourCommand::Undo()
{
    for (const std::string& uid : getModuleUIDs()) {
        auto old = old_.find(uid);
        Nodlet* module = old == old_.end() ? nullptr : findNodletByUID(uid);
        if (module)
            applyColour(module, &old->second);
    }
    requestRedraw();
    return undone(true);
}

} // namespace tarvik
