// The DSP and polyphony adapters that a step of an edit may leave as they
// stand (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "model/context/Clock.h"
#include "model/context/FFTSync.h"
#include "model/context/GroupAccess.h"
#include "model/module/WrapperNodlet.h"
#include "model/sync/SyncSource.h"

#include <vector>

namespace tarvik {

bool NodletInstance::adapterFenceable(WrapperNodlet& adapter)
{
    // An adapter runs its groups itself, in its own block, and reads its
    // inputs there alone (its groups' input pins borrow them for the
    // block): left by the walk, it keeps the samples of its block before,
    // and nothing else reads what a cable into or out of it changes, as
    // long as nothing but its own walks runs its groups' members. Its own
    // lock stays its own: a change of its rate or voices silences it alone.
    if (!leftWithItsPins(adapter) || dynamic_cast<GroupAccess*>(&adapter) || dynamic_cast<ClockListener*>(&adapter) ||
        dynamic_cast<FFTSyncListener*>(&adapter) || dynamic_cast<SyncSource*>(&adapter))
        return false;
    std::vector<Nodlet*> groups;
    adapter.getRunGroups(groups);
    for (Nodlet* g : groups) {
        auto* group = dynamic_cast<GroupAccess*>(g);
        if (!group || !runOnlyByWalks(*group, true))
            return false;
    }
    return true;
}

} // namespace tarvik
