#include "engine/walk/BlockRunner.h"

#include "engine/NodletRunState.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/sync/SyncSource.h"
#include "platform/hosttime/PHostTime.h"

#include <algorithm>

namespace tarvik {

namespace {
constexpr uint64_t kOfflineDeadlineNanos = 1000000000;
std::atomic<uint64_t> compilations{0};
static_assert(BlockSchedule::kMaxWorkerItems <= BlockBarrier::kMaxItems);
}

namespace {

// A step of an edit waits out the blocks, then the worker items they left
// running past their deadlines, on the pool's one barrier.
void waitOutLateItems()
{
    if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing())
        if (const std::shared_ptr<BlockBarrier>& barrier = pool->getBlockBarrier())
            barrier->waitOutRuns();
}

} // namespace

BlockRunner::BlockRunner(int helpers)
{
    HandoverMutex::waitAlsoFor(&waitOutLateItems);
    if (helpers > 0) {
        DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
        if (pool->workerCount() == 0)
            pool->createWorkers(helpers);
    }
}

BlockRunner::~BlockRunner()
{
    delete pending_.exchange(nullptr);
    delete retired_.exchange(nullptr);
    delete current_;
}

void BlockRunner::runItem(void* item, uint64_t stamp)
{
    const auto* run = static_cast<const BlockSchedule::WorkerItem*>(item);
    NodletRunState* state = run->state;
    try {
        BlockSchedule::runItem(run, stamp);
    } catch (...) {
        // A worker thread must not end on a module's fault: reported as the
        // pool's workers report theirs. The module's claim is released by
        // the evaluation; the block reads its outputs as they are.
        if (NodletContext* context = state->module.getContext())
            context->pushEvent(InstanceEvent::Crash, nullptr);
    }
}

void BlockRunner::fetchOutputs(void* item)
{
    // The driver reads a worker item's outputs right after the wait: asking
    // for them while the other items still run overlaps their transfer from
    // the worker's core with the wait.
    const NodletRunState& state = *static_cast<const BlockSchedule::WorkerItem*>(item)->state;
    __builtin_prefetch(&state.lastStamp, 0, 3);
    // A step changes a fenced one's pins meanwhile.
    if (NodletRunState::fencedNow(state.module))
        return;
    const DSPInfo* dsp = state.module.getDSPInfo();
    const size_t bytes = dsp ? sizeof(Sample) * dsp->bufferSize : 0;
    const uint32_t outputs = state.module.getNumOutputs(SignalSample);
    for (uint32_t j = 0; j < outputs; ++j)
        if (const Sample* out = state.scheduledOutput(j))
            for (size_t at = 0; at < bytes; at += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(out) + at, 0, 3);
}

void BlockRunner::handOutItems(Compiled& compiled, const std::vector<Nodlet*>& modules)
{
    // The worker-owned modules this walk hands out leave the pool's passes.
    for (Nodlet* m : modules)
        NodletRunState::of(*m).walkedItem.store(false, std::memory_order_release);
    for (uint32_t i = 0; i < compiled.schedule.workerItemCount(); ++i)
        compiled.schedule.workerItem(i)->walkedItem.store(true, std::memory_order_release);
    listItems(compiled);
}

void BlockRunner::listItems(Compiled& compiled)
{
    for (uint32_t i = 0; i < compiled.schedule.workerItemCount(); ++i)
        compiled.items.push_back(const_cast<BlockSchedule::WorkerItem*>(compiled.schedule.workerRun(i)));
    if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing(); pool && pool->workerCount() > 0)
        compiled.barrier = pool->getBlockBarrier();
}

void BlockRunner::publishGroup(const std::vector<Nodlet*>& members, Nodlet* outputPin)
{
    countCompilation(members);
    auto compiled = std::make_unique<Compiled>();
    compiled->schedule.build(BlockSchedule::groupWalkPart(members, outputPin), outputPin);
    // Worker-owned members too: a step run stays on its thread, as the pull runs it.
    if (outputPin)
        compiled->schedule.buildSteps(members, outputPin);
    handOutItems(*compiled, members);
    hand(compiled.release());
}

void BlockRunner::publishEnds(const std::vector<Nodlet*>& members)
{
    countCompilation(members);
    auto compiled = std::make_unique<Compiled>();
    compiled->schedule.build(BlockSchedule::drivenPart(members, nullptr, true), nullptr);
    // Its worker items are among the group's walk's, which marks them.
    listItems(*compiled);
    hand(compiled.release());
}

void BlockRunner::publish(const std::vector<Nodlet*>& modules)
{
    countCompilation(modules);
    auto compiled = std::make_unique<Compiled>();
    compiled->schedule.build(modules);
    handOutItems(*compiled, modules);
    hand(compiled.release());
}

void BlockRunner::hand(Compiled* compiled)
{
    const bool alone = compiled->schedule.walksAlone();
    // A schedule the driver never took over is simply replaced; one it took
    // leaves the slot empty, and is the one it runs until it takes the next.
    if (Compiled* untaken = pending_.exchange(compiled, std::memory_order_acq_rel))
        delete untaken;
    else
        takenAlone_ = publishedAlone_;
    publishedAlone_ = alone;
    publishedBesideWorkers_ = compiled->schedule.walksBesideWorkers();
    published_ = compiled;
    collect();
}

bool BlockRunner::runsAlone() const
{
    if (!publishedAlone_)
        return false;
    return takenAlone_ || pending_.load(std::memory_order_acquire) == nullptr;
}

bool BlockRunner::runsBesideWorkers() const
{
    // The blocks beside a fenced step run the schedule published last,
    // taken over or not: a block takes the newest over at its start, which
    // never waits (every publish frees the retired slot, and the driver
    // fills it only as it takes one over), and HandoverMutex::lockFenced
    // waits out the blocks begun before it raised the fences. So that
    // schedule's marks alone tell what a step may fence. Worker-owned
    // members of its groups that the pool's passes run would pull what
    // their group reads, fenced or not; the marks that tell change on this
    // thread alone, and not in a step.
    if (publishedAlone_)
        return true;
    return publishedBesideWorkers_ && !published_->schedule.needsWorkerPasses();
}

void BlockRunner::countCompilation(const std::vector<Nodlet*>& modules)
{
    if (!modules.empty())
        compilations.fetch_add(1, std::memory_order_relaxed);
}

uint64_t BlockRunner::compilationCount()
{
    return compilations.load(std::memory_order_relaxed);
}

void BlockRunner::runWalk(uint64_t stamp)
{
    runBlock(stamp);
}

void BlockRunner::runSteps(uint64_t stamp)
{
    if (const BlockSchedule* schedule = adoptNewest())
        for (NodletRunState* member : schedule->stepOrder())
            member->runCompiledStep(stamp);
}

void BlockRunner::collect()
{
    delete retired_.exchange(nullptr, std::memory_order_acq_rel);
}

void BlockRunner::adopt()
{
    // Take over a new schedule only while the retired slot is free, so the
    // old one is always handed back to the GUI thread for freeing.
    if (retired_.load(std::memory_order_acquire) == nullptr && pending_.load(std::memory_order_relaxed)) {
        if (Compiled* next = pending_.exchange(nullptr, std::memory_order_acq_rel)) {
            retired_.store(current_, std::memory_order_release);
            current_ = next;
        }
    }
}

const BlockSchedule* BlockRunner::adoptNewest()
{
    adopt();
    return current();
}

void BlockRunner::connectSources(const std::vector<SyncSource*>& sources, uint64_t stamp)
{
    // The block runs the schedule this pass placed the sources by.
    adopt();
    sourcePassStamp_ = stamp;
    sourcePassDone_ = true;
    const BlockSchedule* schedule = current_ ? &current_->schedule : nullptr;
    for (SyncSource* source : sources)
        if (!schedule || !schedule->takeSource(source, stamp))
            source->connectListeners();
}

bool BlockRunner::runBlock(uint64_t stamp, void (*wakePasses)(uint64_t))
{
    if (!sourcePassDone_ || sourcePassStamp_ != stamp)
        adopt();
    sourcePassDone_ = false;
    const Compiled* compiled = current_;
    if (wakePasses && (!compiled || compiled->schedule.needsWorkerPasses()))
        wakePasses(stamp);
    if (!compiled)
        return false;
    const BlockSchedule& schedule = compiled->schedule;
    const uint32_t items = static_cast<uint32_t>(compiled->items.size());
    schedule.runBeforeWorkers(stamp);
    if (items > 0) {
        BlockBarrier* barrier = compiled->barrier.get();
        if (barrier && barrier->acquireDriver()) {
            const DSPInfo* dsp = schedule.dspInfo();
            const uint64_t start = PHostTimeNanos();
            const uint64_t period = !dsp ? 0
                                  : dsp->offline ? kOfflineDeadlineNanos
                                  : static_cast<uint64_t>(dsp->bufferDuration * 1e9);
            const uint32_t handed = std::min(items, BlockSchedule::kMaxWorkerItems);
            barrier->begin(handed, &BlockRunner::runItem, compiled->items.data(), stamp);
            barrier->help();
            // Items past what the barrier holds run here, each once its own
            // reads are done (an item that reads one runs it first itself).
            for (uint32_t i = handed; i < items; ++i)
                runItem(compiled->items[i], stamp);
            const uint32_t late = barrier->waitUntil(start + period, &BlockRunner::fetchOutputs);
            barrier->releaseDriver();
            if (late)
                overloads_.fetch_add(late, std::memory_order_relaxed);
        } else {
            for (void* item : compiled->items)
                runItem(item, stamp);
        }
    }
    schedule.runAfterWorkers(stamp);
    return true;
}

} // namespace tarvik
