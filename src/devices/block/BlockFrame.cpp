#include "devices/block/BlockFrame.h"

#include "devices/manager/DeviceManager.h"
#include "engine/walk/BlockRunner.h"
#include "engine/NodletInstance.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "util/threads/ProcessingPass.h"
#include "util/threads/HandoverMutex.h"

namespace tarvik {

namespace {

// Holds the block's entry through the graph lock and the in-block flag for
// one block, and ends a block that was begun but not ended.
class BlockScope {
public:
    BlockScope(NodletInstance& instance, HandoverMutex& lock, HandoverMutex::Entry entry, DeviceManager& devices)
        : instance_(instance), lock_(lock), entry_(entry), devices_(devices)
    {
        instance_.setBlockRunning(1);
    }
    ~BlockScope()
    {
        if (begun_ && !ended_)
            devices_.abandonBlock(&instance_);
        lock_.leaveBlock(entry_);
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
    HandoverMutex& lock_;
    HandoverMutex::Entry entry_;
    DeviceManager& devices_;
    bool begun_ = false;
    bool ended_ = false;
};

// An edit's steps that change only what no block reaches, or modules they
// fence, let blocks run beside them (HandoverMutex). A step that changes
// what the patch plays otherwise (a cable into a MIDI device, a group's pins)
// is short: a block that meets one waits for its end, spinning, rather than
// going silent, but no longer than this, and only where the holder can run
// meanwhile.
constexpr uint64_t kLockSpinNanos = 150000;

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
    if (!devices || !lock)
        return Busy;
    const HandoverMutex::Entry entry = lock->enterBlock(kLockSpinNanos);
    if (entry == HandoverMutex::Entry::Busy)
        return Busy;
    if (instance.blocksHeld()) {
        instance.blockHeld();
        lock->leaveBlock(entry);
        return Held;
    }
    ProcessingPass pass;
    BlockScope scope(instance, *lock, entry, *devices);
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
    if (const NodletInstance::BlockFade fade = instance.takeBlockFade(); fade != NodletInstance::BlockFade::None) {
        if (io)
            io->fadeOutput(fade == NodletInstance::BlockFade::In);
        if (fade == NodletInstance::BlockFade::Out)
            instance.blockFadedOut();
    }
    scope.end();
    return Ran;
}

} // namespace tarvik
