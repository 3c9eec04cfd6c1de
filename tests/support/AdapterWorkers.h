// Members of a DSP or polyphony adapter's groups put on a DSP worker.
#pragma once
#include "engine/NodletRunState.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/GroupAccess.h"
#include "model/groups/NodletGroup.h"
#include "model/module/WrapperNodlet.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik::test {

// Makes a pool of one worker and puts on it, in every group the adapter
// runs, the member that the group's output pin reads first (added to
// worked, its group to groups): each one an item of its group's walk.
inline void putOutputMembersOnAWorker(WrapperNodlet& adapter, std::vector<Nodlet*>& worked,
                                      std::vector<NodletGroup*>& groups)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(1);
    std::vector<Nodlet*> run;
    adapter.getRunGroups(run);
    ASSERT_FALSE(run.empty());
    for (Nodlet* g : run) {
        Nodlet* out = dynamic_cast<GroupAccess*>(g)->getOutputPinModule();
        ASSERT_TRUE(out && !out->getInputConnections().empty());
        Nodlet* member = out->getInputConnections()[0]->producer;
        ASSERT_EQ(pool->assignWorker(member, 0), 0);
        worked.push_back(member);
        groups.push_back(dynamic_cast<NodletGroup*>(g));
    }
    for (Nodlet* m : worked)
        ASSERT_TRUE(NodletRunState::of(*m).walkedItem.load()) << "an item of its group's walk";
}

// Takes them off the worker, the worker off their groups, and ends the pool.
inline void releaseAdapterWorkers(const std::vector<Nodlet*>& worked, const std::vector<NodletGroup*>& groups)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing();
    if (!pool)
        return;
    for (Nodlet* m : worked)
        pool->removeFromWorker(0, m);
    if (pool->workerCount() > 0)
        for (NodletGroup* g : groups)
            g->removeListener(pool->getWorker(0));
    DSPWorkerThreadPool::destroy();
}

} // namespace tarvik::test
