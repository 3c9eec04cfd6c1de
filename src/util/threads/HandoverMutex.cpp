#include "util/threads/HandoverMutex.h"

#include <sched.h>
#include <chrono>
#include <thread>

namespace tarvik {

namespace {

uint64_t nowNanos()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Whether another thread can run while this one spins: the cores this
// thread may run on, asked each time (a program can be moved at any time).
bool holderCanRunMeanwhile()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return true;
    return CPU_COUNT(&set) > 1;
}

} // namespace

bool HandoverMutex::lock()
{
    return lockStep(false);
}

bool HandoverMutex::lockBeside()
{
    return lockStep(true);
}

bool HandoverMutex::lockStep(bool beside)
{
    // An asker tries for a short while only: waiting for it is short too.
    while (asked())
        std::this_thread::yield();
    if (!MutexOLD::lock())
        return false;
    if (beside) {
        besideOpen_.store(true, std::memory_order_seq_cst);
        return true;
    }
    // A block that entered beside a step before stays until its end; no
    // other can enter now (besideOpen_ was closed before the last unlock).
    while (inBeside_.load(std::memory_order_seq_cst))
        std::this_thread::yield();
    return true;
}

bool HandoverMutex::unlock()
{
    // Only the holder writes it, under the mutex.
    if (besideOpen_.load(std::memory_order_relaxed))
        besideOpen_.store(false, std::memory_order_seq_cst);
    return MutexOLD::unlock();
}

HandoverMutex::Entry HandoverMutex::tryEnter()
{
    if (tryLock())
        return Entry::Locked;
    // Paired with the holder's store of besideOpen_ and its load of
    // inBeside_: either this block sees the step closed, or the holder's
    // next lock() sees this block and waits for it.
    inBeside_.store(true, std::memory_order_seq_cst);
    if (besideOpen_.load(std::memory_order_seq_cst))
        return Entry::Beside;
    inBeside_.store(false, std::memory_order_release);
    return Entry::Busy;
}

HandoverMutex::Entry HandoverMutex::enterBlock(uint64_t spinNanos)
{
    if (driving_.exchange(true, std::memory_order_acquire))
        return Entry::Busy;
    blocks_.fetch_add(1, std::memory_order_seq_cst);
    // What the GUI thread published before it waits the blocks out is seen
    // by every block that it does not wait for.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Entry entry = tryEnter();
    if (entry == Entry::Busy && spinNanos > 0 && holderCanRunMeanwhile()) {
        Asking asking(*this);
        const uint64_t until = nowNanos() + spinNanos;
        do {
#if defined(__x86_64__) || defined(__i386__)
            for (int i = 0; i < 32; ++i)
                __builtin_ia32_pause();
#endif
            entry = tryEnter();
        } while (entry == Entry::Busy && nowNanos() < until);
    }
    if (entry == Entry::Busy) {
        blocks_.fetch_add(1, std::memory_order_release);
        driving_.store(false, std::memory_order_release);
    }
    return entry;
}

void HandoverMutex::leaveBlock(Entry entry)
{
    if (entry == Entry::Busy)
        return;
    if (entry == Entry::Locked)
        MutexOLD::unlock();
    else
        inBeside_.store(false, std::memory_order_seq_cst);
    blocks_.fetch_add(1, std::memory_order_release);
    driving_.store(false, std::memory_order_release);
}

void HandoverMutex::waitOutBlocks()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const uint64_t seen = blocks_.load(std::memory_order_acquire);
    if ((seen & 1) == 0)
        return;
    while (blocks_.load(std::memory_order_acquire) == seen)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

} // namespace tarvik
