// The plug-ins and other clock-ticked members of a DSP or polyphony
// adapter's groups that a step may leave as they stand beside the adapter,
// or beside a group of the top level holding the adapter (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "engine/NodletRunState.h"
#include "model/context/Clock.h"
#include "model/context/FFTSync.h"
#include "model/context/GroupAccess.h"
#include "model/module/WrapperNodlet.h"
#include "model/sync/SyncSource.h"

#include <vector>

namespace tarvik {

bool NodletInstance::adapterLeftWithGroup(Nodlet& module, std::vector<Nodlet*>* ticks)
{
    // Left with the group of the top level that holds it, the adapter does
    // not run, nor do its groups. A member the instance's clock ticks after
    // the block (each voice's copy of a plug-in on the post-clock list, a
    // display) is ticked all the same: its own fence, raised beside the
    // group's (fenceGroupTicks), makes the tick leave it as it stands. Only
    // those are kept with the group's answer, as leaving the post-clock
    // list forgets it (removePostClockListener); a member ticked before the
    // block still leaves the adapter to the lock.
    if (!ticks)
        return nestedAdapterLeft(module);
    auto* adapter = dynamic_cast<WrapperNodlet*>(&module);
    if (!adapter || dynamic_cast<GroupAccess*>(&module) || dynamic_cast<ClockListener*>(&module) ||
        dynamic_cast<FFTSyncListener*>(&module) || dynamic_cast<SyncSource*>(&module))
        return false;
    std::vector<Nodlet*> own;
    if (!adapterMembersLeft(*adapter, &own))
        return false;
    for (Nodlet* m : own)
        if (!NodletRunState::of(*m).ticksAfter)
            return false;
    ticks->insert(ticks->end(), own.begin(), own.end());
    return true;
}

} // namespace tarvik
