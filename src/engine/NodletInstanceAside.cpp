// What stands aside from a step of an edit that blocks run beside: the
// modules whose own passes leave them as they stand (a plug-in with
// spectral pins among them), and the readers and
// holders of a plug-in whose pins are rebuilt (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "engine/NodletRunState.h"
#include "model/context/Clock.h"
#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/module/WrapperNodlet.h"
#include "model/sync/SyncSource.h"
#include "util/threads/HandoverMutex.h"

#include <algorithm>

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

bool NodletInstance::pinsOfFrames(Nodlet& module)
{
    bool frames = false;
    for (int32_t direction : {Nodlet::Inputs, Nodlet::Outputs})
        for (const PinInfo& pin : module.getConnectors(direction)) {
            if (pin.type == SignalMagnitude || pin.type == SignalFrequency)
                frames = true;
            else if (pin.type != SignalSample && pin.type != SignalMIDI && pin.type != SignalDiscrete)
                return false;
        }
    return frames;
}

bool NodletInstance::pluginLeftWithItsFrames(Nodlet& module)
{
    // A plug-in of the own SDK writes the frames it hands on into the
    // module's own spectral buffers and reads those of its inputs only in
    // its block, through frame pointers taken afresh from the gathered
    // inputs before every call (NodletPlug::runInstance). Fenced, it keeps
    // the frames of its block before, which nothing reads meanwhile (every
    // entry reading it is left too), and its tick and pass leave it as it
    // stands: after the step it runs on from the frames of that block.
    return pinsOfFrames(module) && passesStandAside(module);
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

bool NodletInstance::adaptersBesideRebuild(const std::vector<Nodlet*>& readers, Nodlet* root,
                                           HandoverMutex::Fences& fences)
{
    // A DSP or polyphony adapter of the top level reading the plug-in
    // through a cable the hold's walks still run is fenced beside it where
    // only its own walks run its groups (adapterFenceable): left by the
    // walk, its groups run not at all, so none of their input pins reads the
    // buffers the rebuild frees, and the adapter keeps its samples of the
    // block before. Every other reader must read nothing of the plug-in.
    for (Nodlet* reader : readers) {
        if (!dynamic_cast<WrapperNodlet*>(reader)) {
            if (!readsBesideRebuild(reader, root))
                return false;
            fenceGroupTicks(*reader, fences);
            continue;
        }
        if (!fenceable(*reader, root) || !addFence(*reader, fences))
            return false;
    }
    return true;
}

bool NodletInstance::addFence(Nodlet& module, HandoverMutex::Fences& fences)
{
    fences.add(&NodletRunState::of(module).fenced);
    return true;
}

Nodlet* NodletInstance::groupForRebuild(Nodlet& module, Nodlet* root)
{
    // A plug-in inside a group of the top level that only its walk runs:
    // the group is left as a whole while the plug-in, switched off, builds
    // its pins anew. What reads the plug-in is in the group (its members
    // and its output pin), and what reads the group reads the group's own
    // buffers, which keep their samples of the block before.
    Nodlet* top = module.isEnabled() ? nullptr : topLevelHolder(module, root);
    if (!top || top == &module)
        return nullptr;
    // Inside a DSP or polyphony adapter's group: the adapter is left as a
    // whole where only its own walks run its groups (adapterFenceable), so
    // nothing runs the plug-in's readers, which are all in the group.
    if (dynamic_cast<WrapperNodlet*>(top))
        return fenceable(*top, root) ? top : nullptr;
    return groupFenceable(*top, root) ? top : nullptr;
}

bool NodletInstance::tickedByNoClock(Nodlet& module)
{
    // A plug-in host (a clock listener and sync source both) standing aside
    // from edits (passesStandAside) that no clock ticks: a plug-in joins
    // only a post-clock list (NodletRunState::ticksAfterBlock), so only the
    // walks that hold it run it, and a block-start pass reads nothing of it
    // but its last report.
    return dynamic_cast<SyncSource*>(&module) && dynamic_cast<ClockListener*>(&module) &&
           !NodletRunState::of(module).ticksAfter && passesStandAside(module);
}

} // namespace tarvik
