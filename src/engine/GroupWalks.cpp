#include "engine/GroupWalks.h"

#include "engine/BlockRunner.h"
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/GroupAccess.h"
#include "model/groups/NodletGroup.h"
#include "model/module/WrapperNodlet.h"

#include <vector>

namespace tarvik {

namespace {

// The run state that keeps a group's walk: its output pin module's, or the
// group's own when it has none (the schedule that runs the group runs it).
NodletRunState& walkHolder(GroupAccess& group)
{
    Nodlet* outputPin = group.getOutputPinModule();
    return NodletRunState::of(outputPin ? *outputPin : *group.asGroupNodlet());
}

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
    NodletRunState& holder = walkHolder(group);
    BlockRunner* walk = holder.groupWalk.load(std::memory_order_acquire);
    if (!walk) {
        walk = new BlockRunner();
        holder.groupWalk.store(walk, std::memory_order_release);
    }
    walk->publishGroup(members, outputPin);
    BlockRunner* ends = holder.endsWalk.load(std::memory_order_acquire);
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
    auto* adapter = dynamic_cast<DSPAdapter*>(wrapper);
    if (adapter && adapter->getGroup() && adapter->getInnerSettings() && adapter->getInnerSettings()->clock) {
        auto* instance = dynamic_cast<NodletInstance*>(adapter->getContext());
        markInnerTicks(*adapter->getGroup(), *adapter->getInnerSettings()->clock,
                       instance ? instance->getClock() : nullptr);
    }
    std::vector<Nodlet*> groups;
    wrapper->getRunGroups(groups);
    for (Nodlet* group : groups)
        publishNestedWalks(*group);
}

void clearGroupWalk(GroupAccess& group)
{
    // Its worker-owned members go back to the pool's passes with the walk.
    std::vector<Nodlet*> members;
    group.getChildren(members);
    for (Nodlet* m : members)
        NodletRunState::of(*m).walkedItem.store(false, std::memory_order_release);
    // Both places: a group that gained an output pin since its walk was
    // published still has the walk it kept itself.
    Nodlet* outputPin = group.getOutputPinModule();
    for (Nodlet* holder : {outputPin, group.asGroupNodlet()}) {
        if (!holder)
            continue;
        if (BlockRunner* walk = NodletRunState::of(*holder).groupWalk.load(std::memory_order_acquire))
            walk->publishGroup({}, holder == outputPin ? outputPin : nullptr);
        if (BlockRunner* ends = NodletRunState::of(*holder).endsWalk.load(std::memory_order_acquire))
            ends->publishEnds({});
    }
}

void gatherForEnd(Nodlet& end, uint64_t stamp)
{
    NodletGroup* group = end.getParentGroup();
    if (!group)
        return;
    NodletRunState& holder = walkHolder(*group);
    BlockRunner* ends = holder.endsWalk.load(std::memory_order_acquire);
    if (!ends || holder.endsWalkStamp == stamp)
        return;
    NodletRunState& state = NodletRunState::of(*group);
    // A group in one whose walk did not run: the outer group's ends walk
    // runs it (it holds an end), and the group's own walk gathers for the end.
    if (state.lastStamp.load(std::memory_order_acquire) != stamp && !group->getInputConnections().empty()) {
        gatherForEnd(*group, stamp);
        if (NodletRunState::of(end).gatheredStamp == stamp)
            return;
    }
    holder.endsWalkStamp = stamp;
    // The inputs as they stand, as the group lends them before its walk, so
    // its input pin does not run the group from inside this walk: gathered
    // by the parent for this block (the group ran, muted or bypassed), or
    // none to gather (an idle voice's). Otherwise (the outer group has no
    // ends walk) the pin gathers them.
    if (state.lastStamp.load(std::memory_order_acquire) == stamp || group->getInputConnections().empty())
        group->lendInputs(false);
    ends->runBlock(stamp);
}

} // namespace tarvik
