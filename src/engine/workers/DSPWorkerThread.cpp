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
#include <chrono>
#include <thread>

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

DSPWorkerThread::~DSPWorkerThread()
{
    delete passModules_.load(std::memory_order_acquire);
}

void DSPWorkerThread::wake(uint64_t stamp)
{
    stamp_.store(stamp, std::memory_order_release);
    view_.store(HandoverMutex::blockView(), std::memory_order_release);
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
        publishModules();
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
    publishModules();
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
    publishModules();
}

void DSPWorkerThread::publishModules()
{
    // A pass counts itself in before it loads the list, and this reads the
    // count after the new list is in place (both sequentially consistent):
    // a pass that counted itself in later loads the new list, and one
    // counted in before is waited for.
    const std::vector<Nodlet*>* old = passModules_.exchange(new std::vector<Nodlet*>(modules_));
    waitOutPass();
    delete old;
}

void DSPWorkerThread::waitOutPass()
{
    const uint64_t seen = passes_.load();
    if (seen % 2 != 0)
        while (passes_.load() == seen)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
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
    // The list published last, read without a lock (publishModules).
    passes_.fetch_add(1);
    static const std::vector<Nodlet*> none;
    const std::vector<Nodlet*>* published = passModules_.load();
    const std::vector<Nodlet*>& modules = published ? *published : none;
    uint64_t stamp = stamp_.load(std::memory_order_acquire);
    const HandoverMutex::ViewScope view(view_.load(std::memory_order_acquire));
    Nodlet* current = nullptr;
    {
        FlushDenormals denormals;
        ProcessingPass pass;
        uint64_t start = PHostTimeNanos();
        try {
            for (Nodlet* module : modules) {
                // A compiled walk hands it out (an item of the patch's or of
                // its group's walk), or it has run for the stamp: not again.
                // Nor while a step fences it: it is being put on a worker or
                // taken off one, or changed otherwise.
                const NodletRunState& state = NodletRunState::of(*module);
                if (state.walkedItem.load(std::memory_order_acquire) ||
                    state.lastStamp.load(std::memory_order_acquire) == stamp || NodletRunState::fencedNow(*module))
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
    passes_.fetch_add(1);
}

} // namespace tarvik
