#pragma once
#include "util/threads/HandoverMutex.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace tarvik {

// The per-block hand-off between a driving thread and the DSP workers. The
// driver publishes a block in one atomic (an epoch number) with its items;
// workers spin on a wake counter for a bounded time, then sleep on it (a
// futex through std::atomic::wait), so a block published at any moment
// wakes them: no wake-up is lost, whether a worker sleeps, spins or still
// finishes the previous block. The driver makes the futex call only while a
// worker sleeps; with blocks at a steady period the workers sleep on a timer
// until just before the next one instead.
//
// Every thread (the driver and each helper) has a list of items, assigned
// by the items' measured run times: longest first, each to the thread with
// the least load, so the threads finish together (items too short to be
// worth a hand-off stay with the driver), for a new list of items and once
// their costs are first known. After that an item moves only off the
// longest list and only where that shortens it by an eighth, so an item's
// data stays in one core's cache: a moved item runs about twice as long in
// its first blocks, and near-equal items, whose measured costs differ from
// core to core and block to block, would otherwise trade places at every
// balance. Each item is claimed on its own, in one atomic carrying the
// block's epoch, and marked done in another. A thread runs its own list
// from the front; the driver, done with its own, takes items of a helper's
// list from its back once the helper is late for them: not started a short
// while after the block began, or not at an item long after the list's
// earlier items should have ended (at once for a list of a helper the block
// had to wake from its sleep), or, out of work before the helper is due at
// an item by the measured costs, at once (a slow core's second item then
// ends sooner on the driver). So a helper late, asleep or descheduled
// holds up only the one item it has begun, and items never move while
// every thread keeps its pace. A helper done with its own list takes the
// lists of helpers not started by then (absent from the block) the same
// way, so a helper woken late does not leave its list to the driver alone. An item taken from a helper that had
// started (a thread slower than the driver: a busy core) joins the driver's
// list from the next block on, until the next balance, where that leaves
// the driver's list no longer than the helper's was. Claims and completions carry the epoch, and a thread re-checks
// the epoch after reading an item (a sequence lock), so a worker late from
// an earlier block can neither run, take nor count an item of this one.
// Nothing a thread writes every block shares a cache line with what
// another thread writes in that block, other than the item it claims.
//
// The barrier owns no threads: the DSP worker pool's threads serve it
// (awaitWake, work) beside their other requests.
//
// Threads: acquireDriver, begin, help, waitUntil and releaseDriver on one
// driving thread at a time (acquireDriver only tries: a second driver runs
// its items itself); awaitWake and work on the workers; poke from any
// thread; setHelperCount before the helpers start; the getters from any
// thread (diagnostics). Real-time: no lock, no allocation.
class BlockBarrier {
public:
    // Runs one item of a block for the block's stamp.
    using Work = void (*)(void* item, uint64_t stamp);
    static constexpr uint32_t kMaxItems = 64;
    // The driver and up to 15 helpers.
    static constexpr uint32_t kMaxThreads = 16;
    // Items are re-assigned by their measured load this often (in blocks).
    static constexpr uint64_t kBalanceEvery = 64;

    BlockBarrier();
    BlockBarrier(const BlockBarrier&) = delete;
    BlockBarrier& operator=(const BlockBarrier&) = delete;

    // Helpers that serve the barrier (their work() indices run 0..n-1).
    void setHelperCount(uint32_t n);

    // Driver
    // Takes the barrier for this driver; false while another driver has it.
    bool acquireDriver() { return !driven_.exchange(true, std::memory_order_acquire); }
    void releaseDriver() { driven_.store(false, std::memory_order_release); }
    // Publishes a block of count items (at most kMaxItems) and wakes the
    // workers (when any has a list). A new list of items (other pointers or count) starts over
    // with an even assignment.
    void begin(uint32_t count, Work work, void* const* items, uint64_t stamp);
    // Runs the driver's own items, then items of helpers late for them.
    void help();
    // Waits until every item of the block has completed or the host-time
    // deadline (nanoseconds, PHostTimeNanos) has passed; answers the number
    // of items not completed by then (each an overload). Calls arrived, if
    // given, for each item a helper completed, as soon as it is seen done
    // (the driver can fetch its results while others still run). Meanwhile
    // it takes items of helpers late for them.
    using Arrived = void (*)(void* item);
    uint32_t waitUntil(uint64_t deadlineNanos, Arrived arrived = nullptr);

    // Returns once every item run begun before the call has ended: one late
    // past its block's deadline goes on after its block has left, and a
    // step of an edit that has waited out the blocks (HandoverMutex) waits
    // for it too before it changes the item's module or what that reads.
    // An item not begun when its block's driver stopped waiting for it does
    // not begin. Sleeps for at most kRunsWaitNanos, then warns once and goes
    // on (an item that never ends). Any thread but a driver's or a worker's.
    void waitOutRuns() const;
    static constexpr uint64_t kRunsWaitNanos = 5000000000;

    // Workers
    // The wake counter: a worker passes the value it has seen last.
    uint32_t wakeCount() const { return wake_.load(std::memory_order_acquire); }
    // Spins for a bounded time, then sleeps until the wake counter differs
    // from seen or stop() answers true (checked before sleeping; whoever
    // makes it true calls poke afterwards). Answers the counter's value.
    template <class Stop>
    uint32_t awaitWake(uint32_t seen, Stop stop);
    // Runs helper's list of the current block (what the driver has not
    // taken of it), then the lists of helpers absent from it; true when it
    // ran one.
    bool work(uint32_t helper);
    // Wakes every sleeping worker without a block (quit or other requests).
    void poke();

    // The clock the items' run times are measured with (host time,
    // nanoseconds, by default); a test gives its own to make the loads
    // exact. Called on the thread that runs the item.
    using Clock = uint64_t (*)();
    void setMeasureClock(Clock clock) { measureClock_.store(clock ? clock : &now, std::memory_order_relaxed); }

    // Diagnostics
    // The thread whose list holds item i: 0 the driver, 1 + n helper n.
    uint32_t ownerOf(uint32_t item) const { return items_[item].owner.load(std::memory_order_relaxed); }
    // Item i's measured run time (nanoseconds, a running average).
    uint64_t costOf(uint32_t item) const { return items_[item].cost.load(std::memory_order_relaxed); }

private:
    // A thread's list: order_[first, first + length). Rewritten only by a
    // balance.
    struct alignas(64) ThreadSlot {
        std::atomic<uint32_t> first{0};
        std::atomic<uint32_t> length{0};
    };
    // One item: what it runs and its measured cost (rewritten rarely) and
    // its claim (written once a block by the thread that runs it, read by
    // threads looking for work); its completion on a line of its own, which
    // the driver watches while the item runs.
    struct alignas(64) ItemSlot {
        std::atomic<void*> item{nullptr};
        std::atomic<uint64_t> cost{0};
        // When the item is due in its list: the costs of the items before
        // it (nanoseconds, 0 until measured).
        std::atomic<uint64_t> due{0};
        std::atomic<uint32_t> owner{kMaxThreads};
        std::atomic<uint64_t> claimed{0};  // epoch of the last claim
        // The thread that last took the item from a slower owner (kMaxThreads:
        // none since the driver looked).
        std::atomic<uint32_t> taker{kMaxThreads};
        alignas(64) std::atomic<uint64_t> done{0};  // epoch of the last completion
    };

    // How long a worker spins after a block; how early it wakes at the least
    // before a block due at the driver's period; periods longer than this
    // are not waited for on a timer.
    static constexpr uint64_t kSpinNanos = 100000;
    static constexpr uint64_t kEarlyNanos = 150000;
    static constexpr uint64_t kMaxTimedNanos = 20000000;

    // Spins until the wake counter differs from seen or the time is up.
    uint32_t spinFor(uint32_t seen, uint64_t nanos) const;
    // Claims item i for the block and runs it; false when another thread
    // has it (or the driver has moved on).
    bool runItem(uint32_t i, uint64_t epoch, uint32_t thread);
    // Runs what is left of the thread's own list, front first; answers the
    // items run (a mask).
    uint64_t runOwn(uint32_t thread, uint64_t epoch);
    // One look over the other threads' lists for items their owners are
    // late for, each run at once (the driver's, once its own list is done). lateAtOnce: lists not started are late
    // (the block woke sleeping helpers). Answers the items run (a mask);
    // nextLate: when the next item left unclaimed becomes late (host time;
    // ~0 when none is left). absentOnly: only lists not started (a helper's
    // look; nextLate then says when the next of those becomes late).
    uint64_t takeLate(uint32_t thread, uint64_t epoch, bool lateAtOnce, uint64_t& nextLate,
                      bool absentOnly = false);
    // Items taken from a slower owner join the taker's list (where that
    // list stays no longer than the owner's); true when one moved.
    bool followTakers(uint32_t count);
    // Assigns the items by their costs and rewrites the lists: longest first
    // for a new list of items (force) and once all are first measured;
    // otherwise single moves off the longest list where that shortens it
    // noticeably (keep: leaves the owners as they are).
    void balance(uint32_t count, bool force, bool keep = false);
    void assignLongestFirst(uint32_t count, const uint8_t* order, const uint64_t* cost, uint64_t handOff);
    void moveFromLongest(uint32_t count, const uint64_t* cost, uint64_t handOff);
    void writeLists(uint32_t count, const uint8_t* order, const uint64_t* cost, bool measured);
    static void relax();

    // Item runs each thread began and ended (waitOutRuns), and the epoch of
    // the one it began last, each thread's on a line of its own.
    struct alignas(64) Runs {
        std::atomic<uint64_t> begun{0};
        std::atomic<uint64_t> ended{0};
        std::atomic<uint64_t> epoch{0};
    };
    Runs runs_[kMaxThreads];
    static uint64_t now();

    // The block: published_ is odd while the driver writes the rest, then
    // the block's (even) epoch. Workers read the line once per block; the
    // driver writes it a few times a block while the workers spin on it,
    // so only what changes with every block is on it.
    alignas(64) std::atomic<uint64_t> published_{0};
    std::atomic<uint32_t> wake_{0};
    std::atomic<uint64_t> stamp_{0};
    // The driver's view of the fences for the block (HandoverMutex::Fence).
    std::atomic<uint32_t> view_{HandoverMutex::kNow};
    // The last epoch whose items the driver stopped waiting for (waitUntil):
    // an item of it not begun by then is not begun.
    std::atomic<uint64_t> closed_{0};
    // Written when the list of items changes.
    alignas(64) std::atomic<uint32_t> count_{0};
    std::atomic<Work> work_{nullptr};
    // When the block began and how long after the one before (host time):
    // read by a worker about to sleep and by threads looking for late items.
    alignas(64) std::atomic<uint64_t> lastBegin_{0};
    std::atomic<uint64_t> interval_{0};
    alignas(64) std::atomic<uint32_t> sleepers_{0};
    // Set when a thread took an item from a slower owner (rare).
    alignas(64) std::atomic<bool> taken_{false};
    // How early workers wake before a block due at the period (host time).
    alignas(64) std::atomic<uint64_t> early_{kEarlyNanos};
    // Taken and given back by the driver every block.
    alignas(64) std::atomic<bool> driven_{false};
    alignas(64) std::atomic<uint32_t> threads_{1};
    std::atomic<Clock> measureClock_{&now};
    // The driver's: blocks since the last balance; whether this block woke
    // a sleeping helper; the items it ran itself this block (a mask).
    uint64_t sinceBalance_ = 0;
    bool wokeSleepers_ = false;
    bool helpersHaveWork_ = false;
    // Whether the owners were last assigned by measured costs.
    bool assignedByCost_ = false;
    uint64_t driverRan_ = 0;
    uint64_t nextLate_ = 0;  // when the driver looks for late items next
    // The block's items as the driver gave them (for arrived): it need not
    // read the items' lines, which the threads claiming them write.
    void* const* driverItems_ = nullptr;
    // The lists, each longest first; rewritten only by a balance.
    alignas(64) std::atomic<uint8_t> order_[kMaxItems] = {};
    ThreadSlot threadSlots_[kMaxThreads];
    ItemSlot items_[kMaxItems];
};

template <class Stop>
uint32_t BlockBarrier::awaitWake(uint32_t seen, Stop stop)
{
    // Back-to-back blocks (offline rendering, a busy driver between two
    // blocks) find the worker spinning.
    if (uint32_t value = spinFor(seen, kSpinNanos); value != seen)
        return value;
    // Blocks at a steady period (a live device): sleep on a timer until just
    // before the next block is due and spin from there, so the driver need
    // not wake anyone (a futex wake costs it several microseconds a helper).
    const uint64_t interval = interval_.load(std::memory_order_relaxed);
    const uint64_t due = lastBegin_.load(std::memory_order_relaxed) + interval;
    const uint64_t early = early_.load(std::memory_order_relaxed);
    const uint64_t time = now();
    if (interval <= kMaxTimedNanos && due + early > time && !stop()) {
        if (due > time + early) {
            const uint64_t target = due - early;
            std::this_thread::sleep_for(std::chrono::nanoseconds(target - time));
            // The margin follows how late this machine's timers wake: up at
            // once, down slowly, at most half the period.
            const uint64_t woke = now();
            const uint64_t late = woke > target ? woke - target : 0;
            uint64_t next = 2 * late > early ? 2 * late : early - early / 16;
            next = std::min(std::max(next, kEarlyNanos), std::max(interval / 2, kEarlyNanos));
            early_.store(next, std::memory_order_relaxed);
        }
        // A block due within the margin is spun for.
        const uint64_t until = due + early;
        const uint64_t from = now();
        if (uint32_t value = spinFor(seen, until > from ? until - from : 0); value != seen)
            return value;
    }
    for (;;) {
        // Counted as sleeping before the last look at the counter, both
        // sequentially consistent: either begin sees the sleeper and calls
        // the futex, or this look sees the new block.
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        const uint32_t value = wake_.load(std::memory_order_seq_cst);
        if (value != seen || stop()) {
            sleepers_.fetch_sub(1, std::memory_order_relaxed);
            return value;
        }
        // Returns at once when the counter moved after the load above.
        wake_.wait(seen, std::memory_order_acquire);
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }
}

} // namespace tarvik
