/*
 * Passes compiled schedules between two threads through a pair of atomic slots and runs blocks
 * with them. publish fills the pending slot; runBlock empties it and puts the replaced schedule in
 * the retired slot, which the next publish or collect frees. The stamp and the item table are
 * stored before the barrier opens, because its callback reads both, and the walk starts only when
 * the wait is over.
 */
#include "engine/BlockRunner.h"

#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "platform/hosttime/PHostTime.h"

namespace tarvik {

namespace {
constexpr uint64_t kOfflineDeadlineNanos = 1000000000;
}

BlockRunner::BlockRunner(int helpers)
{
    barrier_ = std::make_unique<BlockBarrier>(helpers, [this](uint32_t item) {
        if (NodletRunState* state = items_[item].load(std::memory_order_relaxed))
            state->evaluateForStamp(stamp_.load(std::memory_order_relaxed));
    });
}

BlockRunner::~BlockRunner()
{
    // The barrier goes first, since its callback reads this object's item table and stamp.
    barrier_.reset();
    delete pending_.exchange(nullptr);
    delete retired_.exchange(nullptr);
    delete current_;
}

void BlockRunner::publish(const std::vector<Nodlet*>& modules)
{
    auto schedule = std::make_unique<BlockSchedule>();
    schedule->build(modules);
    // A schedule the driver never took over is simply replaced.
    delete pending_.exchange(schedule.release(), std::memory_order_acq_rel);
    collect();
}

void BlockRunner::collect()
{
    delete retired_.exchange(nullptr, std::memory_order_acq_rel);
}

void BlockRunner::runBlock(uint64_t stamp)
{
    // Take over a new schedule only while the retired slot is free, so the
    // old one is always handed back to the GUI thread for freeing.
    if (retired_.load(std::memory_order_acquire) == nullptr) {
        if (BlockSchedule* next = pending_.exchange(nullptr, std::memory_order_acq_rel)) {
            retired_.store(current_, std::memory_order_release);
            current_ = next;
            // Slots past the new count are nulled, so an index left from a longer schedule finds
            // nothing to run.
            for (uint32_t i = 0; i < kMaxItems; ++i)
                items_[i].store(i < next->workerItemCount() ? next->workerItem(i) : nullptr,
                                std::memory_order_relaxed);
        }
    }
    const BlockSchedule* schedule = current_;
    if (!schedule)
        return;
    const uint32_t items = schedule->workerItemCount();
    if (items > 0) {
        const DSPInfo* dsp = schedule->dspInfo();
        const uint64_t start = PHostTimeNanos();
        // In nanoseconds: a bufferDuration of 0.01 gives 10000000. Without DSP info the deadline
        // is the start itself.
        const uint64_t period = !dsp ? 0
                              : dsp->offline ? kOfflineDeadlineNanos
                              : static_cast<uint64_t>(dsp->bufferDuration * 1e9);
        stamp_.store(stamp, std::memory_order_relaxed);
        barrier_->setItemCount(items);
        barrier_->begin();
        barrier_->help();
        if (const uint32_t late = barrier_->waitUntil(start + period))
            overloads_.fetch_add(late, std::memory_order_relaxed);
    }
    schedule->run(stamp);
}

} // namespace tarvik
