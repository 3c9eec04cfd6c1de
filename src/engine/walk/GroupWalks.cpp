#include "engine/walk/GroupWalks.h"

#include "engine/walk/BlockRunner.h"
#include "engine/NodletRunState.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/GroupAccess.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "model/module/WrapperNodlet.h"

#include <vector>

namespace tarvik {

namespace {

// Members of a DSP adapter's group ticked after the inner block on the
// inner settings' clock, or after the outer block on the instance's (outer,
// may be null): the group's walk gathers for them, as the instance's list
// marks its own (NodletInstance::addPostClockListener).
void markInnerTicks(GroupAccess& group, Clock& clock, Clock* outer)
{
    std::vector<Nodlet*> members;
    group.getChildren(members);
    for (Nodlet* m : members) {
        if (auto* listener = dynamic_cast<ClockListener*>(m))
            NodletRunState::of(*m).ticksAfter =
                clock.hasPostClockListener(listener) || (outer && outer->hasPostClockListener(listener));
        if (auto* nested = dynamic_cast<GroupAccess*>(m))
            markInnerTicks(*nested, clock, outer);
    }
}

} // namespace

void publishGroupWalks(GroupAccess& group)
{
    std::vector<Nodlet*> members;
    group.getChildren(members);
    for (Nodlet* child : members)
        publishNestedWalks(*child);
    Nodlet* outputPin = group.getOutputPinModule();
    if (Nodlet* inputPin = group.getInputPinModule())
        members.push_back(inputPin);
    if (outputPin)
        members.push_back(outputPin);
    NodletRunState& holder = NodletRunState::walkHolder(group);
    BlockRunner* walk = BlockRunner::from(holder.groupWalk.load(std::memory_order_acquire));
    if (!walk) {
        walk = new BlockRunner();
        holder.groupWalk.store(walk, std::memory_order_release);
    }
    walk->publishGroup(members, outputPin);
    BlockRunner* ends = BlockRunner::from(holder.endsWalk.load(std::memory_order_acquire));
    const bool holdsEnds = BlockSchedule::holdsAfterWalkMember(*group.asGroupNodlet());
    if (!ends && holdsEnds) {
        ends = new BlockRunner();
        holder.endsWalk.store(ends, std::memory_order_release);
    }
    if (ends)
        ends->publishEnds(holdsEnds ? members : std::vector<Nodlet*>{});
}

void publishNestedWalks(Nodlet& module)
{
    if (auto* group = dynamic_cast<GroupAccess*>(&module)) {
        publishGroupWalks(*group);
        return;
    }
    auto* wrapper = dynamic_cast<WrapperNodlet*>(&module);
    if (!wrapper)
        return;
    std::vector<Nodlet*> groups;
    wrapper->getRunGroups(groups);
    const DSPInfo* inner = wrapper->getRunSettings();
    if (inner && inner->clock) {
        NodletContext* context = wrapper->getContext();
        for (Nodlet* group : groups)
            if (auto* access = dynamic_cast<GroupAccess*>(group))
                markInnerTicks(*access, *inner->clock, context ? context->getClock() : nullptr);
    }
    for (Nodlet* group : groups)
        publishNestedWalks(*group);
}

void clearGroupWalk(GroupAccess& group)
{
    // Its worker-owned members stay out of the pool's passes: no block runs
    // an emptied walk (the step that empties it and compiles it again takes
    // the whole lock, a patch closing holds its blocks, and an adapter's
    // block is silent while its settings change), and a pass, which any
    // patch's block may wake, would run such a member by itself, pulling
    // its group's pins while the GUI thread changes or frees them. The walk
    // compiled next hands them out afresh (BlockRunner::handOutItems).
    // Both places: a group that gained an output pin since its walk was
    // published still has the walk it kept itself.
    Nodlet* outputPin = group.getOutputPinModule();
    for (Nodlet* holder : {outputPin, group.asGroupNodlet()}) {
        if (!holder)
            continue;
        NodletRunState& kept = NodletRunState::of(*holder);
        if (BlockRunner* walk = BlockRunner::from(kept.groupWalk.load(std::memory_order_acquire)))
            walk->publishGroup({}, holder == outputPin ? outputPin : nullptr);
        if (BlockRunner* ends = BlockRunner::from(kept.endsWalk.load(std::memory_order_acquire)))
            ends->publishEnds({});
    }
}

} // namespace tarvik
