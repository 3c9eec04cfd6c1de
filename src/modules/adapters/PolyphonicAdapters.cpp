/*
 * Answers the patch code's questions about polyphony adapters and makes new ones. Describing reads
 * the four settings and hands out the first voice, which the adapter still owns; creating wraps a
 * group in a PolyphonicNodlet, whose constructor builds the clones; init then prepares the adapter
 * and places it in its parent group.
 */
#include "modules/adapters/PolyphonicAdapters.h"

#include "model/groups/NodletGroup.h"
#include "model/registry/InstantiationException.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "util/Log.h"

namespace tarvik {

bool PolyphonicAdapters::describe(Nodlet* module, Settings& settings, Nodlet*& held)
{
    auto* adapter = dynamic_cast<PolyphonicNodlet*>(module);
    if (!adapter)
        return false;
    settings.retrigger = adapter->getRetrigger();
    settings.noteProtection = adapter->getNoteProtection();
    settings.stealingPriority = adapter->getStealingPriority();
    settings.polyphony = static_cast<uint32_t>(adapter->getPolyphony());
    held = adapter->getVoice(0);
    return true;
}

Nodlet* PolyphonicAdapters::create(NodletContext* context, Nodlet* held, const Settings& settings)
{
    auto* group = dynamic_cast<NodletGroup*>(held);
    if (!group) {
        Log::error("Polyphony adapter: only a group can be run as voices");
        return nullptr;
    }
    // The constructor rejects an unsuitable group before it takes hold of it, so the caller still
    // owns held then. On success the adapter owns it and deletes it with its other voices.
    try {
        auto* adapter = new PolyphonicNodlet(context, group, settings.polyphony);
        adapter->setNoteProtection(settings.noteProtection);
        adapter->setStealingPriority(settings.stealingPriority);
        adapter->setRetrigger(settings.retrigger);
        return adapter;
    } catch (const InstantiationException&) {
        return nullptr;
    }
}

bool PolyphonicAdapters::init(Nodlet* adapter, NodletContext* context, DSPInfo* dsp, NodletGroup* parent)
{
    if (!adapter)
        return false;
    const bool ok = adapter->init(context, dsp);
    adapter->setParentGroup(parent);
    return ok;
}

} // namespace tarvik
