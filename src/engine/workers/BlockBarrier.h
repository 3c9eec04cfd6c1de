#pragma once
#include <atomic>
#include <cstdint>

namespace tarvik {

// The per-block hand-off between a driving thread and the DSP workers. The
// driver publishes a block in one atomic (an epoch number) with its items;
// workers spin briefly on a wake counter, then sleep on it (a futex through
// std::atomic::wait), so a block published at any moment wakes them: no
// wake-up is lost, whether a worker sleeps, spins or still finishes the
// previous block. Items are claimed one at a time from one atomic, by
// workers and by the driver alike (the driver helps with what is still
// unclaimed), so the load spreads by itself; completions are counted in one
// atomic. Claims and completions carry the block's epoch, and a worker
// re-checks the epoch after reading an item (a sequence lock), so a worker
// late from an earlier block can neither run, take nor count an item of
// this one.
//
// The barrier owns no threads: the DSP worker pool's threads serve it
// (awaitWake, work) beside their other requests.
//
// Threads: acquireDriver, begin, help, waitUntil and releaseDriver on one
// driving thread at a time (acquireDriver only tries: a second driver runs
// its items itself); awaitWake and work on the workers; poke from any
// thread. Real-time: no lock, no allocation; sleeping workers cost one futex
// call per block.
class BlockBarrier {
public:
    // Runs one item of a block for the block's stamp.
    using Work = void (*)(void* item, uint64_t stamp);
    static constexpr uint32_t kMaxItems = 64;

    BlockBarrier() = default;
    BlockBarrier(const BlockBarrier&) = delete;
    BlockBarrier& operator=(const BlockBarrier&) = delete;

    // --- driver ------------------------------------------------------------
    // Takes the barrier for this driver; false while another driver has it.
    bool acquireDriver() { return !driven_.exchange(true, std::memory_order_acquire); }
    void releaseDriver() { driven_.store(false, std::memory_order_release); }
    // Publishes a block of count items (at most kMaxItems) and wakes the
    // workers.
    void begin(uint32_t count, Work work, void* const* items, uint64_t stamp);
    // Runs unclaimed items on the calling (driving) thread until none is left.
    void help();
    // Waits until every item of the block has completed or the host-time
    // deadline (nanoseconds, PHostTimeNanos) has passed; answers the number
    // of items not completed by then (each an overload).
    uint32_t waitUntil(uint64_t deadlineNanos);

    // --- workers -----------------------------------------------------------
    // The wake counter: a worker passes the value it has seen last.
    uint32_t wakeCount() const { return wake_.load(std::memory_order_acquire); }
    // Spins briefly, then sleeps until the wake counter differs from seen or
    // stop() answers true (checked before sleeping; whoever makes it true
    // calls poke afterwards). Answers the counter's value.
    template <class Stop>
    uint32_t awaitWake(uint32_t seen, Stop stop);
    // Runs claimable items of the current block.
    void work();
    // Wakes every sleeping worker without a block (quit or other requests).
    void poke();

private:
    bool claim(uint32_t epoch, uint32_t& item);
    void complete(uint32_t epoch);
    void runItems(uint32_t epoch);
    static void relax();

    // Each packs the epoch (high 32 bits) with an item index or a count.
    alignas(64) std::atomic<uint64_t> next_{0};
    alignas(64) std::atomic<uint64_t> done_{0};
    alignas(64) std::atomic<uint32_t> epoch_{0};
    std::atomic<uint32_t> wake_{0};
    // The block's data, guarded by next_'s epoch (written after it moves on,
    // re-checked by readers after reading).
    alignas(64) std::atomic<uint32_t> count_{0};
    std::atomic<Work> work_{nullptr};
    std::atomic<uint64_t> stamp_{0};
    std::atomic<void*> items_[kMaxItems] = {};
    alignas(64) std::atomic<bool> driven_{false};
};

template <class Stop>
uint32_t BlockBarrier::awaitWake(uint32_t seen, Stop stop)
{
    // About the few microseconds a busy driver takes from one block's end
    // to the next block's start.
    constexpr int kSpins = 4000;
    for (int spins = 0; spins < kSpins; ++spins) {
        const uint32_t now = wake_.load(std::memory_order_acquire);
        if (now != seen)
            return now;
        relax();
    }
    for (;;) {
        const uint32_t now = wake_.load(std::memory_order_acquire);
        if (now != seen || stop())
            return now;
        // Returns at once when the counter moved after the load above.
        wake_.wait(seen, std::memory_order_acquire);
    }
}

} // namespace tarvik
