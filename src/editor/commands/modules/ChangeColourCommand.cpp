/*
 * Gives the selected modules a custom colour and takes it back again. The selection is reduced to
 * module UIDs at construction; Do and Undo look each module up afresh and skip those no longer
 * found. Both go through applyColour, which sets the colour on the module first and then on its
 * bodies in the scene, so that the two agree.
 */
#include "editor/commands/modules/ChangeColourCommand.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "model/module/Nodlet.h"

namespace tarvik {

ChangeColourCommand::ChangeColourCommand(const std::vector<GLObject*>& selection, NodletInstance* instance,
                                         const wxColour& colour)
    : CommandBase(_("Change nodlets colour"), instance), uids_(bodyUIDs(selection)), colour_(toFloats(colour))
{
}

ChangeColourCommand::ChangeColourCommand(const wxString& name, const std::vector<GLObject*>& selection,
                                         NodletInstance* instance)
    : CommandBase(name, instance), uids_(bodyUIDs(selection)), colour_{}
{
}

ColourFloats ChangeColourCommand::toFloats(const wxColour& colour)
{
    const float unit = float(1.0 / 255.0);
    // A channel of 51 gives about 0.2.
    return {colour.Red() * unit, colour.Green() * unit, colour.Blue() * unit, colour.Alpha() * unit};
}

// A module with several selected bodies is listed once for each of them, so users of the list must
// cope with repeated UIDs.
std::vector<std::string> ChangeColourCommand::bodyUIDs(const std::vector<GLObject*>& selection)
{
    std::vector<std::string> uids;
    for (GLObject* object : selection)
        if (auto* body = dynamic_cast<Body*>(object); body && body->module)
            uids.push_back(body->module->getUID());
    return uids;
}

void ChangeColourCommand::applyColour(Nodlet* module, const ColourFloats* colour) const
{
    if (colour)
        module->setCustomBodyColour((*colour)[0], (*colour)[1], (*colour)[2], (*colour)[3]);
    else
        module->clearCustomBodyColour();
    // The module already has its colour here, so without a scene the patch is still changed.
    Scene* s = scene();
    if (!s)
        return;
    std::vector<Body*> bodies;
    s->bodiesOf(module, bodies);
    for (Body* body : bodies) {
        if (colour)
            body->setColour({(*colour)[0], (*colour)[1], (*colour)[2], (*colour)[3]});
        else
            body->resetColour();
    }
}

bool ChangeColourCommand::Do()
{
    markModified();
    // Recording covers the whole list before any colour is applied. In a single loop, a module
    // listed twice that had no custom colour would carry the new one by its second turn, and Undo
    // would then restore that instead of clearing it.
    for (const std::string& uid : uids_) {
        Nodlet* module = findNodletByUID(uid);
        if (!module)
            continue;
        // The colours before the first Do are what Undo gives back.
        if (!recorded_ && module->hasCustomBodyColour() && !old_.count(uid)) {
            const float* c = module->getCustomBodyColour();
            old_[uid] = {c[0], c[1], c[2], c[3]};
        }
    }
    recorded_ = true;
    for (const std::string& uid : uids_)
        if (Nodlet* module = findNodletByUID(uid))
            applyColour(module, &colour_);
    requestRedraw();
    return true;
}

bool ChangeColourCommand::Undo()
{
    for (const std::string& uid : uids_) {
        Nodlet* module = findNodletByUID(uid);
        if (!module)
            continue;
        auto old = old_.find(uid);
        applyColour(module, old == old_.end() ? nullptr : &old->second);
    }
    requestRedraw();
    return undone(true);
}

} // namespace tarvik
