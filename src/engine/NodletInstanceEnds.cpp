// The patch's ends that a step of an edit may leave as they stand
// (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "engine/NodletRunState.h"
#include "model/context/Clock.h"
#include "model/context/FFTSync.h"
#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/module/WrapperNodlet.h"
#include "model/sync/SyncSource.h"

namespace tarvik {

namespace {

// An end the clock ticks whose ticks check its fence first and leave it as
// it stands while the step lasts, before and after the walk
// (MIDIDevice::clockTick).
bool tickedEndFenceable(Nodlet& end)
{
    const auto* clocked = dynamic_cast<ClockListener*>(&end);
    return clocked && clocked->ticksBesideEdits();
}

bool passesBesideEdits(Nodlet& end)
{
    const auto* source = dynamic_cast<SyncSource*>(&end);
    return !source || source->passesBesideEdits();
}

} // namespace

bool NodletInstance::endFenceable(Nodlet& end)
{
    // The walk gathers an end's inputs at its place and its driver runs it
    // after the walk (an audio device also writes its outputs before it).
    // While the end is fenced the walk leaves it as it stands (its inputs
    // not gathered, its sums left out) and its driver neither feeds nor
    // runs it in those blocks (BlockFrame's endLeftForStep): the device's
    // output is silent, and what reads the end keeps its samples of the
    // block before, for as long as the step lasts. Its driver must be the
    // block's own: one run by anything besides the patch's walk is left to
    // the lock. An end the clock ticks (a MIDI port) is fenced where its
    // ticks leave it too (tickedEndFenceable), a sync source where its pass
    // reads no cable (SyncSource::passesBesideEdits: the slave device).
    const NodletRunState& state = NodletRunState::of(end);
    const bool ticked = tickedEndFenceable(end);
    if (state.workerOwned || (state.ticksAfter && !ticked) || state.runsAhead)
        return false;
    return (leftWithItsPins(end) || pluginLeftWithItsFrames(end)) && !dynamic_cast<GroupAccess*>(&end) &&
           (ticked || !dynamic_cast<ClockListener*>(&end)) &&
           !dynamic_cast<FFTSyncListener*>(&end) && !dynamic_cast<WrapperNodlet*>(&end) &&
           passesBesideEdits(end);
}

} // namespace tarvik
