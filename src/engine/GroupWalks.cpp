#include "engine/GroupWalks.h"

#include "engine/BlockRunner.h"
#include "engine/NodletRunState.h"
#include "model/context/GroupAccess.h"

#include <vector>

namespace tarvik {

void publishGroupWalks(GroupAccess& group)
{
    std::vector<Nodlet*> members;
    group.getChildren(members);
    for (Nodlet* child : members)
        if (auto* nested = dynamic_cast<GroupAccess*>(child))
            publishGroupWalks(*nested);
    Nodlet* outputPin = group.getOutputPinModule();
    if (!outputPin)
        return;
    if (Nodlet* inputPin = group.getInputPinModule())
        members.push_back(inputPin);
    members.push_back(outputPin);
    NodletRunState& pin = NodletRunState::of(*outputPin);
    BlockRunner* walk = pin.groupWalk.load(std::memory_order_acquire);
    if (!walk) {
        walk = new BlockRunner();
        pin.groupWalk.store(walk, std::memory_order_release);
    }
    walk->publishGroup(members, outputPin);
}

void clearGroupWalk(GroupAccess& group)
{
    Nodlet* outputPin = group.getOutputPinModule();
    if (!outputPin)
        return;
    if (BlockRunner* walk = NodletRunState::of(*outputPin).groupWalk.load(std::memory_order_acquire))
        walk->publishGroup({}, outputPin);
}

} // namespace tarvik
