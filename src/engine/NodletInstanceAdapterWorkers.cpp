// The members of a DSP or polyphony adapter's groups that a DSP worker owns,
// left with the adapter by a step that fences it (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "engine/NodletRunState.h"

#include <atomic>
#include <vector>

namespace tarvik {

bool NodletInstance::workerLeftWithAdapter(Nodlet& member, std::vector<Nodlet*>* fenced)
{
    // Its group's walk hands it out as an item (walkedItem): the adapter's
    // block alone runs it, on the workers through the block barrier or on
    // the thread that runs the group, and the pool's passes leave it. A
    // fenced adapter runs no block, so nothing runs the member. Its own
    // fence stands beside the adapter's all the same: outside a hold the
    // step compiles the group's walk again, which unmarks the member
    // before it marks the new walk's items (BlockRunner::handOutItems), and
    // a pass any patch's block wakes meanwhile would run it by itself,
    // pulling the members the step changes; a pass leaves a fenced module.
    // One the passes run (no walk hands it out) is left to the lock.
    if (!NodletRunState::of(member).walkedItem.load(std::memory_order_acquire))
        return false;
    if (fenced)
        fenced->push_back(&member);
    return true;
}

} // namespace tarvik
