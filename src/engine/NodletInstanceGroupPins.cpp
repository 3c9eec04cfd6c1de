// The rebuild of a played group's own pins beside the blocks
// (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"

namespace tarvik {

bool NodletInstance::groupPinsFenceable(Nodlet& group, Nodlet* root)
{
    // A group of the top level, switched off with its members and pins and
    // its cables taken away, inside a hold: the walks kept running name its
    // old pin modules, which the hold frees at its end (the group hands them
    // to freeRemoved), and read its outputs through the lanes of its pins,
    // which the walk asks for each block and finds switched off. Fenced for
    // the step, the group and what reads it are left as they stand while
    // its connectors and buffers are built anew; after it, until the hold's
    // walks run, the group runs nothing and hands out silence. Outside a
    // hold the walks published next would not be compiled in the step.
    if (!dynamic_cast<GroupAccess*>(&group))
        return false;
    const bool fenceable = !group.isEnabled() && stepsBesideBlocks() && groupFenceable(group, root);
    // What the hold knows of the group goes with its pins: asked again for
    // the cables made to the new ones.
    fenceableGroups_.erase(&group);
    return fenceable;
}

} // namespace tarvik
