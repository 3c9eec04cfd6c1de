#include "engine/workers/WorkerAssignment.h"

#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/GroupAccess.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"
#include "util/threads/MutexOLD.h"

namespace tarvik {

int32_t assignToWorker(NodletContext* context, Nodlet& module, int32_t n)
{
    // The step changes what only the module's own runs read: its claim's
    // worker ownership, the walk published in it (compiled here, taken over
    // by the blocks at their start) and the list of the worker's own passes,
    // which leave a fenced module. So fencing the module is enough for one
    // of the patch's top level. A member of a group has the group's walk
    // compiled again in the step, where a pool pass could run the member
    // (its own fence not raised) and pull the group's pins: the whole lock.
    MutexOLD* lock = context ? context->getGraphLock() : nullptr;
    GroupAccess* parent = GroupAccess::parentOf(&module);
    const bool nested = parent && GroupAccess::parentOf(parent->asGroupNodlet());
    const bool locked = lock && (nested ? lock->lock() : context->lockGraphStep({&module}));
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

} // namespace tarvik
