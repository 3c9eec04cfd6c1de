#pragma once
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "support/TestModule.h"

#include <string>

namespace tarvik::test {

// A module that is a transport of its own; the test registers it with its
// context's sync sources, and it leaves them when it goes.
class TestSyncSource : public TestModule, public SyncSource {
public:
    ~TestSyncSource() override
    {
        if (NodletContext* context = getContext())
            context->getSyncSourceManager()->removeSource(this);
    }
    std::string getUID() const override { return Nodlet::getUID(); }
    std::string getSourceUID() const override { return uidRef(); }
};

// Takes every module off the pool's workers and ends the pool. The workers
// leave the group they listen to here: they are freed on their own threads
// once the pool is gone.
inline void releaseWorkers(NodletGroup& root)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    for (int i = 0; i < pool->workerCount(); ++i) {
        for (Nodlet* m : pool->getWorker(i)->getModules())
            pool->removeFromWorker(i, m);
        root.removeListener(pool->getWorker(i));
    }
    DSPWorkerThreadPool::destroy();
}

} // namespace tarvik::test
