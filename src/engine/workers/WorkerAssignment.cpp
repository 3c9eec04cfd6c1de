#include "engine/workers/WorkerAssignment.h"

#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "engine/services/PatchDocument.h"
#include "engine/walk/BlockRunner.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/GroupAccess.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"
#include "model/module/WrapperNodlet.h"
#include "util/threads/HandoverMutex.h"
#include "util/threads/MutexOLD.h"

#include <vector>

namespace tarvik {

int32_t assignToWorker(NodletContext* context, Nodlet& module, int32_t n)
{
    // The step changes what only the module's own runs read: its claim's
    // worker ownership, the walk published in it (compiled here, taken over
    // by the blocks at their start) and the list of the worker's own passes,
    // which leave a fenced module. So fencing the module is enough for one
    // of the patch's top level. A member of a group has the group's walk
    // compiled again in the step: the group is fenced as a whole, and the
    // member beside it, so that no pass runs the member while no walk hands
    // it out, nor pulls the group's pins (NodletInstance::lockMemberOnWorker).
    MutexOLD* lock = context ? context->getGraphLock() : nullptr;
    GroupAccess* parent = GroupAccess::parentOf(&module);
    const bool nested = parent && GroupAccess::parentOf(parent->asGroupNodlet());
    auto* instance = dynamic_cast<NodletInstance*>(context);
    const bool locked = lock && (!nested                ? context->lockGraphStep({&module})
                                 : instance ? instance->lockMemberOnWorker(module)
                                            : lock->lock());
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    int32_t now = -1;
    if (module.isWorkerOwned()) {
        const int32_t current = module.getWorkerIndex();
        pool->removeFromWorker(current, &module);
        if (n == current)
            module.setWorkerIndex(-1);
        else
            now = pool->assignWorker(&module, n);
    } else {
        now = pool->assignWorker(&module, n);
    }
    if (locked)
        lock->unlock();
    return now;
}

bool NodletInstance::lockMemberOnWorker(Nodlet& member)
{
    HandoverMutex* lock = getGraphLock();
    if (!lock)
        return false;
    freeFencedCables();
    GroupAccess* rootGroup = document_ ? document_->getRootGroup() : nullptr;
    Nodlet* root = rootGroup ? rootGroup->asGroupNodlet() : nullptr;
    HandoverMutex::Fences fences;
    if (root && fencesOutsideHolds() && groupLeftWithItsItems(member, root, fences))
        return lock->lockFenced(fences);
    return lock->lock();
}

bool NodletInstance::groupLeftWithItsItems(Nodlet& member, Nodlet* root, HandoverMutex::Fences& fences)
{
    // The step changes the member's claim, the walks of the groups that
    // hold it (compiled again and published at once: the member an item of
    // its group's walk, or walked on the driving thread again) and the
    // worker's list. The group of the top level is left as a whole, so no
    // walk of it runs nor hands out an item until the step is over; the
    // member and the group's other worker items have their own fences
    // raised beside the group's, so the pool's passes, which a block of any
    // patch may wake, leave them while a walk compiled in the step has not
    // yet marked them its items. A group holding a worker-owned member that
    // only the pool's passes run, or not fenceable for another reason
    // (groupFenceable's rules), takes the whole lock.
    Nodlet* top = topLevelHolder(member, root);
    auto* group = top ? dynamic_cast<GroupAccess*>(top) : nullptr;
    if (!group || top == &member || dynamic_cast<WrapperNodlet*>(top) || !runner_ ||
        !(runner_->runsAlone() || besideWorkers(*top)))
        return false;
    const NodletRunState& state = NodletRunState::of(*top);
    std::vector<Nodlet*> ticks;
    std::vector<Nodlet*> items;
    if (!(leftWithItsPins(*top) || groupLeftWithItsFrames(*top)) || state.workerOwned || state.ticksAfter ||
        state.runsAhead || NodletRunState::pulledByDriver(*top) || !runOnlyByWalks(*group, false, &ticks, &items))
        return false;
    fences.add(&NodletRunState::of(*top).fenced);
    fences.add(&NodletRunState::of(member).fenced);
    for (const std::vector<Nodlet*>* beside : {&ticks, &items})
        for (Nodlet* m : *beside)
            fences.add(&NodletRunState::of(*m).fenced);
    return true;
}

} // namespace tarvik
