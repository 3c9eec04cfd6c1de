// A patch held silent or closing beside the other patches of the process:
// what the shared worker pool's passes may still run of it
// (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "engine/NodletRunState.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"
#include "model/module/WrapperNodlet.h"

#include <atomic>
#include <vector>

namespace tarvik {

void NodletInstance::keepOutOfPasses(const std::vector<Nodlet*>& modules)
{
    // The pool's passes serve every patch of the process: a pass another
    // patch's block wakes runs each worker-owned module no walk hands out,
    // by itself, pulling what it reads. Of a patch held silent (an adapter
    // deleted with its groups, a patch closing) that would run a module
    // beside the GUI thread that unlinks and frees it and what it reads.
    // Marked as a walk's item, every pass from here on leaves it
    // (DSPWorkerThread::runPass); one under way is waited out. A patch
    // closing otherwise keeps its walks' marks to its end: the document lets
    // go of its root while it loads the next (no walk is compiled again
    // then), and the instance drops its runner before its document.
    std::vector<Nodlet*> pending(modules);
    bool marked = false;
    while (!pending.empty()) {
        Nodlet* m = pending.back();
        pending.pop_back();
        NodletRunState& state = NodletRunState::of(*m);
        if (state.workerOwned) {
            state.walkedItem.store(true, std::memory_order_seq_cst);
            marked = true;
        }
        if (auto* group = dynamic_cast<GroupAccess*>(m))
            group->getChildren(pending);
        else if (auto* wrapper = dynamic_cast<WrapperNodlet*>(m))
            wrapper->getRunGroups(pending);
    }
    if (!marked)
        return;
    if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing())
        pool->waitOutPasses();
}

void NodletInstance::returnHeldToPasses()
{
    // The walks compiled next mark again what they hand out, each among the
    // members it is given (BlockRunner::handOutItems), the groups' walks
    // every member at every depth; the patch's schedule only what its ends
    // reach, so a top-level one no end reaches would be left by the passes
    // for good.
    if (!heldOutOfPasses_)
        return;
    heldOutOfPasses_ = false;
    std::vector<Nodlet*> members;
    collectRootMembers(members, false);
    for (Nodlet* m : members)
        NodletRunState::of(*m).walkedItem.store(false, std::memory_order_release);
}

} // namespace tarvik
