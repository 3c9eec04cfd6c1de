#include "util/threads/HandoverMutex.h"

#include <sched.h>
#include <algorithm>
#include <chrono>
#include <mutex>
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

// Holders of different patches may raise or lower fences at once: each
// gives its fences the next epoch before it publishes it. Holders only.
std::mutex epochs;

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
std::atomic<uint32_t> HandoverMutex::epoch_{1};
std::atomic<uint32_t> HandoverMutex::lowered_{0};
std::atomic<void (*)()> HandoverMutex::lateWork_{nullptr};

void HandoverMutex::waitOutLateWork()
{
    if (void (*waitOut)() = lateWork_.load(std::memory_order_acquire))
        waitOut();
}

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
    if (how == Held) {
        for (int round = 0; inBeside_.load(std::memory_order_seq_cst);)
            pause(round);
        waitOutLateWork();
    }
    return true;
}

void HandoverMutex::Fences::add(Fence* fence)
{
    if (fence && !holds(fence))
        fences_.push_back(fence);
}

bool HandoverMutex::Fences::holds(const Fence* fence) const
{
    return std::find(fences_.begin(), fences_.end(), fence) != fences_.end();
}

void HandoverMutex::mark(const std::vector<Fence*>& fences, bool raise)
{
    std::lock_guard<std::mutex> guard(epochs);
    const uint32_t epoch = epoch_.load(std::memory_order_relaxed) + 1;
    for (Fence* fence : fences) {
        const uint64_t up = raise ? epoch : fence->word_.load(std::memory_order_relaxed) >> 32;
        fence->word_.store(up << 32 | (raise ? 0 : epoch), std::memory_order_release);
    }
    // A block whose view is this epoch or later sees the words stored above
    // (the view is read with acquire); one with an earlier view ignores the
    // change, whenever it reads a word.
    if (raise) {
        raised_.fetch_add(1, std::memory_order_seq_cst);
        epoch_.store(epoch, std::memory_order_seq_cst);
    } else {
        lowered_.store(epoch, std::memory_order_seq_cst);
        epoch_.store(epoch, std::memory_order_seq_cst);
        raised_.fetch_sub(1, std::memory_order_seq_cst);
    }
}

bool HandoverMutex::blockSawLowered(Fence* const* fences, size_t count) const
{
    if ((blocks_.load(std::memory_order_seq_cst) & 1) == 0)
        return false;
    // Read after the count: the view of the block inside or of one before
    // it, never later than the block's own.
    const uint32_t view = lastView_.load(std::memory_order_seq_cst);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t down = fences[i] ? static_cast<uint32_t>(fences[i]->word_.load(std::memory_order_relaxed)) : 0;
        if (down != 0 && view < down)
            return true;
    }
    return false;
}

bool HandoverMutex::lockFenced(Fence* const* fences, size_t count)
{
    take(HeldBeside);
    // A block that began before the last step lowered one of these fences
    // still sees it standing: raised again now, it would stand for that
    // block from a later epoch than the block's, and no longer. Such a block
    // ends before the fence rises again.
    if (blockSawLowered(fences, count))
        waitOutBlocks();
    // Blocks run beside the step from here: the list may grow meanwhile.
    fences_.clear();
    for (size_t i = 0; i < count; ++i)
        if (fences[i])
            fences_.push_back(fences[i]);
    // A block that entered before the raise keeps its view without the
    // fences, and is waited out; one that enters after sees them from its
    // start to its end. All seq_cst: the block's entry and the read of its
    // view, the epoch's publication, and this read of the count.
    // Counted only with a fence raised: unlock() counts it off with them.
    if (!fences_.empty())
        mark(fences_, true);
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
        // What the step changed is seen by every block whose view is the
        // lowering's epoch or later; a block begun before keeps the fences
        // standing to its end.
        mark(fences_, false);
        fences_.clear();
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
        return entry;
    }
    // The block's view, read after its count: a step that publishes a later
    // epoch waits the block out.
    const uint32_t view = epoch_.load(std::memory_order_seq_cst);
    lastView_.store(view, std::memory_order_seq_cst);
    outerView_ = view_;
    view_ = view;
    return entry;
}

void HandoverMutex::leaveBlock(Entry entry)
{
    if (entry == Entry::Busy)
        return;
    view_ = outerView_;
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
    if ((seen & 1) != 0)
        while (blocks_.load(std::memory_order_acquire) == seen)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    waitOutLateWork();
}

} // namespace tarvik
