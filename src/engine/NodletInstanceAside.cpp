// What stands aside from a step of an edit that blocks run beside: the
// modules whose own passes leave them as they stand, and the readers of a
// plug-in whose pins are rebuilt (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "engine/NodletRunState.h"
#include "model/context/Clock.h"
#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/module/WrapperNodlet.h"
#include "model/sync/SyncSource.h"

namespace tarvik {

bool NodletInstance::passesStandAside(Nodlet& module)
{
    // A clock listener or sync source (a plug-in host) whose tick leaves it
    // while it is fenced and whose block-start pass reads nothing a step
    // changes: blocks run nothing of it but its walk's entry, which a
    // fenced walk leaves as it stands.
    auto* source = dynamic_cast<SyncSource*>(&module);
    if (!source && !dynamic_cast<ClockListener*>(&module))
        return false;
    return (!source || source->passesBesideEdits()) && ticksStandAside(module) &&
           !dynamic_cast<GroupAccess*>(&module) && !dynamic_cast<WrapperNodlet*>(&module);
}

bool NodletInstance::aheadStandsAside(Nodlet& module)
{
    // Its tick runs it before the walk; while it is fenced the tick leaves
    // it (AudioFileStreamer::clockTick) and so does the walk's entry.
    return dynamic_cast<ClockListener*>(&module) && ticksStandAside(module);
}

bool NodletInstance::readsBesideRebuild(Nodlet* reader, Nodlet* root)
{
    // A reader of a plug-in whose pins a step of a hold rebuilds, through a
    // cable the hold's walks still run: the fenced walk leaves a plain one
    // as it stands and gathers silence for one its driver or tick runs
    // (BlockSchedule::gathersBesideRebuild); a group of the top level that
    // only its walk runs is left as a whole, its members reading nothing.
    // An adapter's groups, or a group run by more than its walk, would read
    // the buffers the rebuild frees.
    if (!reader || dynamic_cast<WrapperNodlet*>(reader))
        return false;
    if (dynamic_cast<GroupAccess*>(reader))
        return groupFenceable(*reader, root);
    const NodletRunState& state = NodletRunState::of(*reader);
    return !state.workerOwned && !state.runsAhead;
}

Nodlet* NodletInstance::groupForRebuild(Nodlet& module, Nodlet* root)
{
    // A plug-in inside a group of the top level that only its walk runs:
    // the group is left as a whole while the plug-in, switched off, builds
    // its pins anew. What reads the plug-in is in the group (its members
    // and its output pin), and what reads the group reads the group's own
    // buffers, which keep their samples of the block before.
    Nodlet* top = module.isEnabled() ? nullptr : topLevelHolder(module, root);
    return top && top != &module && groupFenceable(*top, root) ? top : nullptr;
}

} // namespace tarvik
