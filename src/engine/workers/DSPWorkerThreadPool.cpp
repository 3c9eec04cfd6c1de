/*
 * Starts a fixed set of workers, spreads modules over them and, for each block a pulling driver
 * plays, hands the active ones a stamp. The map workers_ is filled once in createWorkers; later
 * calls walk it in index order, so assignment, waking and load read-out agree on the order. When a
 * patch asks for a worker that does not exist, the module runs elsewhere while savedNumbers_ holds
 * the requested number, which saveAssignments writes back.
 */
#include "engine/workers/DSPWorkerThreadPool.h"

#include "engine/workers/BlockBarrier.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/SavedWorkerNumbers.h"
#include "engine/workers/WorkerThread.h"
#include "model/module/Nodlet.h"
#include "util/Log.h"
#include "platform/preferences/Settings.h"

namespace tarvik {

namespace {

// The host clock counts nanoseconds.
constexpr double kHostTicksPerSecond = 1e9;

// A started thread deletes itself after its loop ends, so the pointer is dead to the caller once
// requestQuit is called. One that never started has no loop to end and is deleted here.
template <class Thread>
void stopThread(Thread* thread)
{
    if (!thread)
        return;
    if (thread->isStarted())
        thread->requestQuit();  // it deletes itself
    else
        delete thread;
}

} // namespace

int32_t DSPWorkerThreadPool::workerCountForProcessors(int32_t processors)
{
    if (processors < 2)
        return 0;
    // 8 processors give 7 workers; 32 would give 31 and are cut to 15.
    return processors - 1 > kMaxWorkers ? kMaxWorkers : processors - 1;
}

DSPWorkerThreadPool::DSPWorkerThreadPool()
    : barrier_(std::make_shared<BlockBarrier>()), savedNumbers_(std::make_unique<SavedWorkerNumbers>())
{
    int32_t percent = 100;
    readConfigIntValue("DSP.cpuOverloadWarning", percent);
    // Percent becomes a fraction of one block period, the unit of the workers' loads: 80 gives
    // 0.8.
    overloadThreshold_ = percent * 0.01;
}

DSPWorkerThreadPool::~DSPWorkerThreadPool()
{
    for (auto& [index, worker] : workers_)
        stopThread(worker);
    workers_.clear();
    stopThread(workerThread_);
    workerThread_ = nullptr;
}

void DSPWorkerThreadPool::createWorkers(int32_t n)
{
    if (n < 0)
        n = 0;
    if (n > kMaxWorkers)
        n = kMaxWorkers;
    workerCount_ = n;
    // Set before any worker starts, since a worker turns to the barrier as soon as its loop runs.
    barrier_->setHelperCount(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        auto* worker = new DSPWorkerThread(i, barrier_);
        workers_[i] = worker;
        worker->start();
    }
    workerThread_ = new WorkerThread(n);
    workerThread_->start();
}

void DSPWorkerThreadPool::copyAudioThreadPolicy()
{
    if (!ThreadPolicy::readCallingThread(timeConstraint_))
        Log::error("thread_policy_get failed");
    // setPolicy only stores the values and wakes the thread; each thread then applies the policy
    // to itself.
    for (auto& [index, worker] : workers_)
        worker->setPolicy(timeConstraint_);
    if (workerThread_)
        workerThread_->setPolicy(timeConstraint_);
}

void DSPWorkerThreadPool::prepare(uint32_t, double sampleRate, double bufferSize)
{
    // With 48000 Hz and 480 frames a block lasts 10 ms, so a pass of 5,000,000 ns is recorded as a
    // load of 0.5.
    for (auto& [index, worker] : workers_)
        worker->prepare(sampleRate, bufferSize, kHostTicksPerSecond);
}

DSPWorkerThread* DSPWorkerThreadPool::getWorker(int32_t n) const
{
    auto it = workers_.find(n);
    return it == workers_.end() ? nullptr : it->second;
}

int32_t DSPWorkerThreadPool::assignAsSaved(Nodlet* module, int32_t n)
{
    if (workers_.empty()) {
        // The driving thread runs it.
        savedNumbers_->keep(module, n);
        Log::info("no DSP workers: %s runs on the driving thread, worker %d kept",
                  module ? module->getName().c_str() : "", n);
        return -1;
    }
    // With 3 workers and a saved n of 7, -1 is passed on and the module lands on, say, worker 0; 7
    // is then kept. The keep has to follow assignWorker, which forgets any number held for the
    // module.
    const int32_t used = assignWorker(module, getWorker(n) ? n : -1);
    if (used != n)
        savedNumbers_->keep(module, n);
    return used;
}

int32_t DSPWorkerThreadPool::assignWorker(Nodlet* module, int32_t n)
{
    savedNumbers_->forget(module);
    if (n != -1) {
        if (DSPWorkerThread* worker = getWorker(n)) {
            worker->addNodlet(module);
            return n;
        }
    }
    Log::info("assignWorker -1 case");
    DSPWorkerThread* chosen = nullptr;
    // A worker counts as idle until its first module arrives, so modules go to separate workers
    // while idle ones remain.
    for (auto& [index, worker] : workers_) {
        if (!worker->isActive()) {
            chosen = worker;
            break;
        }
    }
    if (!chosen) {
        // The strict comparison keeps the first of equals. Every weight is 1.0, so worker 0 is
        // chosen once all are active.
        for (auto& [index, worker] : workers_)
            if (!chosen || worker->getWeight() > chosen->getWeight())
                chosen = worker;
    }
    if (!chosen) {
        Log::error("assignWorker -1 case nothing done!");
        Log::error("could not assign %s to %d", module ? module->getName().c_str() : "", n);
        return -1;
    }
    chosen->addNodlet(module);
    return chosen->getIndex();
}

void DSPWorkerThreadPool::removeFromWorker(int32_t n, Nodlet* module)
{
    DSPWorkerThread* worker = getWorker(n);
    if (!worker || !worker->isActive())
        return;
    // The kept number goes only if the module really was on worker n; a call with the wrong worker
    // leaves it alone.
    if (worker->removeNodlet(module))
        savedNumbers_->forget(module);
}

void DSPWorkerThreadPool::saveAssignments(std::map<std::string, int32_t>& out)
{
    for (auto& [index, worker] : workers_) {
        for (Nodlet* module : worker->getModules()) {
            const int32_t saved = savedNumbers_->numberOf(module);
            out.emplace(module->getUID(), saved >= 0 ? saved : index);
        }
    }
    // Adds the modules that no worker holds, such as those on the driving thread. Entries written
    // by the loop above stay, because addTo does not overwrite.
    savedNumbers_->addTo(out);
}

void DSPWorkerThreadPool::wakeWorkers(uint64_t stamp)
{
    for (auto& [index, worker] : workers_)
        if (worker->isActive())
            worker->wake(stamp);
}

void DSPWorkerThreadPool::wakeWorkUnitThread()
{
    if (workerThread_ && workerThread_->isActive())
        workerThread_->requestPass();
}

void DSPWorkerThreadPool::waitOutPasses() const
{
    for (const auto& [index, worker] : workers_)
        worker->waitOutPass();
}

void DSPWorkerThreadPool::clearCrashFlags()
{
    for (auto& [index, worker] : workers_)
        worker->clearCrashed();
}

bool DSPWorkerThreadPool::readLoads(float* loads, size_t max, size_t& count) const
{
    count = 0;
    bool overloaded = false;
    for (const auto& [index, worker] : workers_) {
        if (count < max)
            loads[count++] = float(worker->getAverageLoad());
        // Tested for every worker, even those whose load no longer fits into loads.
        if (float(worker->getCurrentLoad()) >= overloadThreshold_)
            overloaded = true;
    }
    return overloaded;
}

bool DSPWorkerThreadPool::appendExistingLoads(std::vector<float>& loads)
{
    DSPWorkerThreadPool* pool = existing();
    if (!pool)
        return false;
    // createWorkers clamps to kMaxWorkers, so this stack array has room for every worker's load.
    float workers[kMaxWorkers];
    size_t count = 0;
    const bool overloaded = pool->readLoads(workers, kMaxWorkers, count);
    loads.insert(loads.end(), workers, workers + count);
    return overloaded;
}

} // namespace tarvik
