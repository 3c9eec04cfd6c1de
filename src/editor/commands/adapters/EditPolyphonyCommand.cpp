/*
 * Switches a polyphonic adapter between two stored sets of settings, finding it by UID at each
 * step. Do and Undo share apply with the sets swapped.
 */
#include "editor/commands/adapters/EditPolyphonyCommand.h"

#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
#include "modules/adapters/PolyphonicNodlet.h"

namespace tarvik {

EditPolyphonyCommand::EditPolyphonyCommand(PolyphonicNodlet* polyphonic, NodletInstance* instance, uint64_t voices,
                                           int32_t protection, int32_t stealing, bool retrigger)
    : CommandBase(_("Polyphonic Adapter"), instance),
      polyphonicUID_(polyphonic ? polyphonic->uidRef() : std::string()),
      new_{voices, protection, stealing, retrigger}
{
    // Captured before Do changes anything; without an adapter, old_ keeps the defaults of
    // Settings.
    if (polyphonic)
        old_ = {polyphonic->getPolyphony(), polyphonic->getNoteProtection(), polyphonic->getStealingPriority(),
                polyphonic->getRetrigger()};
}

bool EditPolyphonyCommand::apply(const Settings& to, const Settings& from)
{
    auto* poly = dynamic_cast<PolyphonicNodlet*>(findNodletByUID(polyphonicUID_));
    if (!poly)
        return false;
    // The engine compiles the patch once for all the voices made or freed.
    GraphChangeHold hold(getInstance());
    // The voice count is touched only when it differs, 8 to 12 for example. It goes first, so that
    // a refused count leaves the other three settings as they were.
    if (to.voices != from.voices && !poly->setVoiceCount(to.voices))
        return false;
    poly->setNoteProtection(to.protection);
    poly->setStealingPriority(to.stealing);
    poly->setRetrigger(to.retrigger);
    // The other settings alone ask for no redraw.
    if (to.voices != from.voices)
        requestRedraw();
    return true;
}

bool EditPolyphonyCommand::Do()
{
    markModified();
    return apply(new_, old_);
}

bool EditPolyphonyCommand::Undo()
{
    restoreModified();
    return undone(apply(old_, new_));
}

} // namespace tarvik
