#include "devices/block/BlockFrame.h"

#include "devices/manager/DeviceManager.h"
#include "engine/BlockRunner.h"
#include "engine/NodletInstance.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "util/threads/MutexOLD.h"

namespace tarvik {

namespace {

// Holds the graph lock and the in-block flag for one block, and ends a
// block that was begun but not ended.
class BlockScope {
public:
    BlockScope(NodletInstance& instance, MutexOLD& lock, DeviceManager& devices)
        : instance_(instance), lock_(lock), devices_(devices)
    {
        instance_.setBlockRunning(1);
    }
    ~BlockScope()
    {
        if (begun_ && !ended_)
            devices_.abandonBlock(&instance_);
        lock_.unlock();
        instance_.setBlockRunning(0);
    }
    void begin()
    {
        // Marked first: a begin that throws half-way is ended too.
        begun_ = true;
        devices_.beginBlock(&instance_);
    }
    void end()
    {
        devices_.endBlock(&instance_);
        ended_ = true;
    }

private:
    NodletInstance& instance_;
    MutexOLD& lock_;
    DeviceManager& devices_;
    bool begun_ = false;
    bool ended_ = false;
};

void wakeWorkerPasses(uint64_t stamp)
{
    if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing())
        pool->wakeWorkers(stamp);
}

} // namespace

BlockFrame::Result BlockFrame::run(NodletInstance& instance, BlockIO* io)
{
    DeviceManager* devices = DeviceManager::existing();
    MutexOLD* lock = instance.getGraphLock();
    if (!devices || !lock || !lock->tryLock())
        return Busy;
    if (instance.blocksHeld()) {
        lock->unlock();
        return Held;
    }
    BlockScope scope(instance, *lock, *devices);
    scope.begin();
    if (io)
        io->blockInput(devices->getProcessCount(&instance));
    const uint64_t stamp = devices->getProcessCount(&instance);
    // The patch's compiled schedule runs what the drivers read; the pool's
    // own passes run the worker-owned modules it does not hand out itself.
    if (BlockRunner* runner = instance.getBlockRunner())
        runner->runBlock(stamp, &wakeWorkerPasses);
    else
        wakeWorkerPasses(stamp);
    if (io)
        io->blockOutput(stamp);
    scope.end();
    return Ran;
}

} // namespace tarvik
