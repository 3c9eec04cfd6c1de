#include "engine/workers/BlockBarrier.h"

#include "engine/workers/FlushDenormals.h"
#include "platform/hosttime/PHostTime.h"

#include <utility>

namespace tarvik {

namespace {

// Spins of a helper before it sleeps: about the few microseconds a driver
// takes from one block's end to the next block's start when it is busy.
constexpr int kSpins = 4000;

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

inline uint64_t pack(uint32_t epoch, uint32_t value)
{
    return (uint64_t(epoch) << 32) | value;
}

} // namespace

BlockBarrier::BlockBarrier(int helpers, Work work) : work_(std::move(work))
{
    // Helpers start from the epoch before any block: one published before a
    // helper has started is still seen as new.
    const uint32_t start = epoch_.load(std::memory_order_relaxed);
    for (int i = 0; i < helpers; ++i)
        threads_.emplace_back([this, start] { helperLoop(start); });
}

BlockBarrier::~BlockBarrier()
{
    quit_.store(true, std::memory_order_release);
    epoch_.fetch_add(1, std::memory_order_acq_rel);
    epoch_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void BlockBarrier::begin()
{
    const uint32_t epoch = epoch_.load(std::memory_order_relaxed) + 1;
    // Claims and completions of the new epoch start from zero before the
    // epoch is published (release), so a helper that sees it sees them.
    next_.store(pack(epoch, 0), std::memory_order_relaxed);
    done_.store(pack(epoch, 0), std::memory_order_relaxed);
    epoch_.store(epoch, std::memory_order_release);
    epoch_.notify_all();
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

void BlockBarrier::help()
{
    const uint32_t epoch = epoch_.load(std::memory_order_relaxed);
    uint32_t item = 0;
    while (claim(epoch, item)) {
        work_(item);
        complete(epoch);
    }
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

void BlockBarrier::helperLoop(uint32_t last)
{
    FlushDenormals denormals;
    for (;;) {
        uint32_t epoch = epoch_.load(std::memory_order_acquire);
        for (int spins = 0; epoch == last && spins < kSpins; ++spins) {
            relax();
            epoch = epoch_.load(std::memory_order_acquire);
        }
        if (epoch == last) {
            // Returns at once when the epoch moved after the load above.
            epoch_.wait(last, std::memory_order_acquire);
            continue;
        }
        last = epoch;
        if (quit_.load(std::memory_order_acquire))
            return;
        uint32_t item = 0;
        while (claim(epoch, item)) {
            work_(item);
            complete(epoch);
        }
    }
}

} // namespace tarvik
