#include "devices/block/BlockFrame.h"

#include "devices/manager/DeviceManager.h"
#include "engine/BlockRunner.h"
#include "engine/NodletInstance.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "platform/hosttime/PHostTime.h"
#include "util/threads/ProcessingPass.h"
#include "util/threads/HandoverMutex.h"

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

// A held edit changes the graph in many short steps, each under the lock: a
// block that meets one waits for its end, spinning, rather than going silent,
// but no longer than this, whatever holds the lock. While it spins it asks
// for the lock, so the step after is taken only once the block has it.
constexpr uint64_t kLockSpinNanos = 150000;

bool tryLockBriefly(HandoverMutex& lock)
{
    if (lock.tryLock())
        return true;
    HandoverMutex::Asking asking(lock);
    const uint64_t until = PHostTimeNanos() + kLockSpinNanos;
    do {
#if defined(__x86_64__) || defined(__i386__)
        for (int i = 0; i < 32; ++i)
            __builtin_ia32_pause();
#endif
        if (lock.tryLock())
            return true;
    } while (PHostTimeNanos() < until);
    return false;
}

void wakeWorkerPasses(uint64_t stamp)
{
    if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing())
        pool->wakeWorkers(stamp);
}

} // namespace

BlockFrame::Result BlockFrame::run(NodletInstance& instance, BlockIO* io)
{
    DeviceManager* devices = DeviceManager::existing();
    HandoverMutex* lock = instance.getGraphLock();
    if (!devices || !lock || !tryLockBriefly(*lock))
        return Busy;
    if (instance.blocksHeld()) {
        lock->unlock();
        return Held;
    }
    ProcessingPass pass;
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
