// The members ticked after the block of a group that a step fences as a
// whole (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "engine/NodletRunState.h"
#include "model/context/Clock.h"
#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/module/WrapperNodlet.h"

#include <vector>

namespace tarvik {

bool NodletInstance::tickLeftWithGroup(Nodlet& member)
{
    // A display, a statistics or recorder module, a modulator, a converter,
    // a plug-in on the post-clock list: the walk of its group gathers its
    // inputs, and its tick, after the walk, reads them. A group left as a
    // whole runs no walk, so the tick would gather them itself, running the
    // group's ends walk (NodletRunState::gatherForEnd) over the members the
    // step changes. Its own fence, raised beside the group's, makes the tick
    // leave it as it stands: a display shows its last value, a modulator or
    // converter keeps its parameters where it set them, a recorder records
    // silence, for the blocks the step lasts.
    return NodletRunState::ticksAfterBlock(member) && dynamic_cast<ClockListener*>(&member) &&
           ticksStandAside(member) && !dynamic_cast<GroupAccess*>(&member) &&
           !dynamic_cast<WrapperNodlet*>(&member);
}

void NodletInstance::keepFenceable(Nodlet& group, bool fenceable, const std::vector<Nodlet*>& ticks)
{
    // The flags of modules that stay as long as the answer: a member leaving
    // the group, or its clock, forgets every answer (membersChanged,
    // removePostClockListener), as the group freed forgets its own.
    FenceableGroup& known = fenceableGroups_[&group];
    known.fenceable = fenceable;
    known.ticks.clear();
    if (fenceable)
        for (Nodlet* m : ticks)
            known.ticks.push_back(&NodletRunState::of(*m).fenced);
}

void NodletInstance::fenceGroupTicks(Nodlet& fenced, HandoverMutex::Fences& fences)
{
    auto* group = dynamic_cast<GroupAccess*>(&fenced);
    if (!group || dynamic_cast<WrapperNodlet*>(&fenced))
        return;
    if (auto known = fenceableGroups_.find(&fenced); known != fenceableGroups_.end() && known->second.fenceable) {
        for (HandoverMutex::Fence* flag : known->second.ticks)
            fences.add(flag);
        return;
    }
    // Fenced by a rule that keeps no answer (its pins rebuilt): asked now.
    std::vector<Nodlet*> ticks;
    runOnlyByWalks(*group, false, &ticks);
    for (Nodlet* m : ticks)
        fences.add(&NodletRunState::of(*m).fenced);
}

} // namespace tarvik
