#include "engine/GroupWalks.h"

#include "engine/BlockRunner.h"
#include "engine/DSPAdapter.h"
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
// inner settings' clock: the group's walk gathers for them, as the instance's
// list marks its own (NodletInstance::addPostClockListener).
void markInnerTicks(GroupAccess& group, Clock& clock)
{
    std::vector<Nodlet*> members;
    group.getChildren(members);
    for (Nodlet* m : members) {
        if (auto* listener = dynamic_cast<ClockListener*>(m))
            NodletRunState::of(*m).ticksAfter = clock.hasPostClockListener(listener);
        if (auto* nested = dynamic_cast<GroupAccess*>(m))
            markInnerTicks(*nested, clock);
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
    if (adapter && adapter->getGroup() && adapter->getInnerSettings() && adapter->getInnerSettings()->clock)
        markInnerTicks(*adapter->getGroup(), *adapter->getInnerSettings()->clock);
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
    }
}

} // namespace tarvik
