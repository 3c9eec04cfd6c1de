#include "util/threads/HandoverMutex.h"

#include <sched.h>
#include <algorithm>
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

// Waits of the holders' side: short ones first.
void pause(int& round)
{
    if (++round < 64)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(20));
}

} // namespace

std::atomic<uint32_t> HandoverMutex::raised_{0};

bool HandoverMutex::lock()
{
    return take(Held);
}

bool HandoverMutex::lockBeside()
{
    return take(HeldBeside);
}

bool HandoverMutex::take(State how)
{
    // An asker tries for a short while only: waiting for it is short too.
    for (int round = 0; asked();)
        pause(round);
    for (int round = 0;;) {
        int expected = Free;
        if (state_.compare_exchange_weak(expected, how, std::memory_order_seq_cst))
            break;
        pause(round);
    }
    // A block that entered beside the step before stays until its end; no
    // other can enter now. Paired with tryEnter: either that block sees the
    // mutex taken, or this sees the block.
    if (how == Held)
        for (int round = 0; inBeside_.load(std::memory_order_seq_cst);)
            pause(round);
    return true;
}

void HandoverMutex::Fences::add(std::atomic<bool>* fence)
{
    if (fence && !holds(fence))
        fences_.push_back(fence);
}

bool HandoverMutex::Fences::holds(const std::atomic<bool>* fence) const
{
    return std::find(fences_.begin(), fences_.end(), fence) != fences_.end();
}

bool HandoverMutex::lockFenced(std::atomic<bool>* const* fences, size_t count)
{
    take(HeldBeside);
    // Blocks run beside the step from here: the list may grow meanwhile.
    fences_.clear();
    for (size_t i = 0; i < count; ++i)
        if (fences[i])
            fences_.push_back(fences[i]);
    for (std::atomic<bool>* fence : fences_)
        fence->store(true, std::memory_order_seq_cst);
    // A block that asks for the fences after this sees them; one that asked
    // before (and walks without asking each module) has entered before the
    // count below is read, and is waited out. All seq_cst: the raise, the
    // block's entry, its ask, and this read of the count.
    // Counted only with a fence raised: unlock() counts it off with them.
    if (!fences_.empty())
        raised_.fetch_add(1, std::memory_order_seq_cst);
    waitOutBlocks();
    return true;
}

bool HandoverMutex::tryLock()
{
    int expected = Free;
    if (!state_.compare_exchange_strong(expected, Held, std::memory_order_seq_cst))
        return false;
    if (!inBeside_.load(std::memory_order_seq_cst))
        return true;
    state_.store(Free, std::memory_order_release);
    return false;
}

bool HandoverMutex::unlock()
{
    if (!fences_.empty()) {
        // What the step changed is seen by every block that finds a fence
        // lowered, or no fence raised.
        for (std::atomic<bool>* fence : fences_)
            fence->store(false, std::memory_order_release);
        fences_.clear();
        raised_.fetch_sub(1, std::memory_order_seq_cst);
    }
    state_.store(Free, std::memory_order_seq_cst);
    return true;
}

HandoverMutex::Entry HandoverMutex::tryEnter()
{
    // A step beside the blocks that ends between the two reads below leaves
    // the mutex free (or to the next step): a second round takes it then,
    // so a block is never turned away from a mutex nobody holds.
    for (int round = 0; round < 2; ++round) {
        int expected = Free;
        if (state_.compare_exchange_strong(expected, Held, std::memory_order_seq_cst))
            return Entry::Locked;
        if (expected != HeldBeside)
            return Entry::Busy;
        inBeside_.store(true, std::memory_order_seq_cst);
        if (state_.load(std::memory_order_seq_cst) == HeldBeside)
            return Entry::Beside;
        inBeside_.store(false, std::memory_order_release);
    }
    return Entry::Busy;
}

HandoverMutex::Entry HandoverMutex::enterBlock(uint64_t spinNanos)
{
    if (driving_.exchange(true, std::memory_order_acquire))
        return Entry::Busy;
    // What the GUI thread published before it waits the blocks out is seen
    // by every block that it does not wait for: both sides change the count
    // (waitOutBlocks by 0), so one reads what the other wrote.
    blocks_.fetch_add(1, std::memory_order_seq_cst);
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
        state_.store(Free, std::memory_order_release);
    else
        inBeside_.store(false, std::memory_order_seq_cst);
    blocks_.fetch_add(1, std::memory_order_release);
    driving_.store(false, std::memory_order_release);
}

void HandoverMutex::waitOutBlocks()
{
    const uint64_t seen = blocks_.fetch_add(0, std::memory_order_seq_cst);
    if ((seen & 1) == 0)
        return;
    while (blocks_.load(std::memory_order_acquire) == seen)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

} // namespace tarvik
