#include "engine/workers/DSPWorkerThread.h"

#include "engine/NodletRunState.h"
#include "engine/workers/BlockBarrier.h"
#include "engine/workers/FlushDenormals.h"
#include "model/context/GroupAccess.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"
#include "platform/hosttime/PHostTime.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"
#include "util/threads/ProcessingPass.h"

#include <algorithm>

namespace tarvik {

DSPWorkerThread::DSPWorkerThread(int32_t index, std::shared_ptr<BlockBarrier> barrier)
    : ProcessingThread("DSPWT", "DSPWorkerThread", index), mutex_("DSWTM"), barrier_(std::move(barrier))
{
    modules_.reserve(32);
}

void DSPWorkerThread::wakeElsewhere()
{
    if (barrier_)
        barrier_->poke();
}

void* DSPWorkerThread::Entry()
{
    if (!barrier_)
        return ProcessingThread::Entry();
    Log::info("%d %s in", index_, "DSPWorkerThread");
    uint32_t seen = barrier_->wakeCount();
    for (;;) {
        if (!serviceRequests())
            return nullptr;
        {
            // The worker's load, as its passes measure theirs.
            FlushDenormals denormals;
            ProcessingPass pass;
            const uint64_t start = PHostTimeNanos();
            if (barrier_->work(static_cast<uint32_t>(index_)))
                recordLoad(PHostTimeNanos() - start);
        }
        seen = barrier_->awaitWake(seen, [this] { return hasRequests(); });
    }
}

DSPWorkerThread::~DSPWorkerThread() = default;

void DSPWorkerThread::wake(uint64_t stamp)
{
    stamp_.store(stamp, std::memory_order_release);
    requestPass();
}

void DSPWorkerThread::addNodlet(Nodlet* module)
{
    module->setThreaded(true);
    if (GroupAccess* group = GroupAccess::parentOf(module))
        group->addGroupListener(this);
    Log::info("Adding %s to worker thread %d", module->getName().c_str(), index_);
    module->setWorkerIndex(index_);
    {
        MutexLocker locker(mutex_);
        modules_.push_back(module);
    }
    setActive(true);
}

bool DSPWorkerThread::removeNodlet(Nodlet* module)
{
    MutexLocker locker(mutex_);
    auto it = std::find(modules_.begin(), modules_.end(), module);
    if (it == modules_.end())
        return false;
    module->setThreaded(false);
    Log::info("Removing %s from worker thread %d", module->getName().c_str(), index_);
    module->setWorkerIndex(-1);
    modules_.erase(it);
    if (modules_.empty()) {
        averageLoad_.store(0.0, std::memory_order_relaxed);
        currentLoad_.store(0.0, std::memory_order_relaxed);
        setActive(false);
    }
    return true;
}

void DSPWorkerThread::groupChanged(const NodletGroupEvent& event)
{
    if (event.kind != NodletGroupEvent::ChildRemoved || !event.module)
        return;
    MutexLocker locker(mutex_);
    auto it = std::find(modules_.begin(), modules_.end(), event.module);
    if (it == modules_.end())
        return;
    Log::info("nodlet deleted: Removing %s from worker thread %d", event.module->getName().c_str(),
              index_);
    modules_.erase(it);
}

std::vector<Nodlet*> DSPWorkerThread::getModules()
{
    MutexLocker locker(mutex_);
    return modules_;
}

void DSPWorkerThread::prepare(double sampleRate, double bufferSize, double hostTicksPerSecond)
{
    Log::info("%d AudioGetHostClockFrequency: %f", index_, hostTicksPerSecond);
    loadFactor_.store(sampleRate / (hostTicksPerSecond * bufferSize), std::memory_order_relaxed);
    averageLoad_.store(0.0, std::memory_order_relaxed);
    currentLoad_.store(0.0, std::memory_order_relaxed);
}

void DSPWorkerThread::recordLoad(uint64_t elapsedTicks)
{
    double current = double(elapsedTicks) * loadFactor_.load(std::memory_order_relaxed);
    currentLoad_.store(current, std::memory_order_relaxed);
    // The second weight is 0.99999 - 0.95 as a double, not 0.05: the
    // average settles just below the true load, as the status line expects.
    double average = 0.95 * averageLoad_.load(std::memory_order_relaxed) + 0.04999000000000009 * current;
    averageLoad_.store(average, std::memory_order_relaxed);
}

void DSPWorkerThread::runPass()
{
    if (crashed_.load(std::memory_order_acquire))
        return;
    // An assignment change holds the list: this block is skipped rather
    // than waited for.
    if (!mutex_.tryLock())
        return;
    uint64_t stamp = stamp_.load(std::memory_order_acquire);
    Nodlet* current = nullptr;
    {
        FlushDenormals denormals;
        ProcessingPass pass;
        uint64_t start = PHostTimeNanos();
        try {
            for (Nodlet* module : modules_) {
                // A compiled walk hands it out (an item of the patch's or of
                // its group's walk), or it has run for the stamp: not again.
                const NodletRunState& state = NodletRunState::of(*module);
                if (state.walkedItem.load(std::memory_order_acquire) ||
                    state.lastStamp.load(std::memory_order_acquire) == stamp)
                    continue;
                current = module;
                module->evaluateForStamp(stamp);
            }
        } catch (...) {
            // Reported as the block drivers report theirs: once per setting
            // of the flag, through the instance's lock-free event queue.
            if (!crashed_.exchange(true, std::memory_order_acq_rel) && current) {
                if (NodletContext* context = current->getContext())
                    context->pushEvent(InstanceEvent::Crash, nullptr);
            }
        }
        recordLoad(PHostTimeNanos() - start);
    }
    mutex_.unlock();
}

} // namespace tarvik
