#include "engine/workers/BlockBarrier.h"

#include "platform/hosttime/PHostTime.h"

namespace tarvik {

namespace {

inline uint64_t pack(uint32_t epoch, uint32_t value)
{
    return (uint64_t(epoch) << 32) | value;
}

} // namespace

void BlockBarrier::relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void BlockBarrier::begin(uint32_t count, Work work, void* const* items, uint64_t stamp)
{
    if (count > kMaxItems)
        count = kMaxItems;
    const uint32_t epoch = epoch_.load(std::memory_order_relaxed) + 1;
    // Move the claims on first: a late worker that claimed an item of the
    // previous block and then reads this block's data sees the new epoch
    // when it re-checks, and drops the item.
    next_.store(pack(epoch, 0), std::memory_order_relaxed);
    done_.store(pack(epoch, 0), std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    count_.store(count, std::memory_order_relaxed);
    work_.store(work, std::memory_order_relaxed);
    stamp_.store(stamp, std::memory_order_relaxed);
    for (uint32_t i = 0; i < count; ++i)
        items_[i].store(items[i], std::memory_order_relaxed);
    epoch_.store(epoch, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
}

void BlockBarrier::poke()
{
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
}

bool BlockBarrier::claim(uint32_t epoch, uint32_t& item)
{
    uint64_t seen = next_.load(std::memory_order_acquire);
    for (;;) {
        if (uint32_t(seen >> 32) != epoch || uint32_t(seen) >= count_.load(std::memory_order_relaxed))
            return false;
        if (next_.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
            item = uint32_t(seen);
            return true;
        }
    }
}

void BlockBarrier::complete(uint32_t epoch)
{
    uint64_t seen = done_.load(std::memory_order_relaxed);
    while (uint32_t(seen >> 32) == epoch &&
           !done_.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
}

void BlockBarrier::runItems(uint32_t epoch)
{
    uint32_t item = 0;
    while (claim(epoch, item)) {
        Work work = work_.load(std::memory_order_relaxed);
        void* data = items_[item].load(std::memory_order_relaxed);
        const uint64_t stamp = stamp_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (uint32_t(next_.load(std::memory_order_relaxed) >> 32) != epoch)
            return;  // the driver has moved on: what was read may be the next block's
        work(data, stamp);
        complete(epoch);
    }
}

void BlockBarrier::help()
{
    runItems(epoch_.load(std::memory_order_relaxed));
}

void BlockBarrier::work()
{
    runItems(epoch_.load(std::memory_order_acquire));
}

uint32_t BlockBarrier::waitUntil(uint64_t deadlineNanos)
{
    const uint32_t count = count_.load(std::memory_order_relaxed);
    const uint64_t target = pack(epoch_.load(std::memory_order_relaxed), count);
    for (int spins = 0;; ++spins) {
        const uint64_t done = done_.load(std::memory_order_acquire);
        if (done == target)
            return 0;
        if ((spins & 63) == 0 && PHostTimeNanos() >= deadlineNanos)
            return count - uint32_t(done);
        relax();
    }
}

} // namespace tarvik
