#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace tarvik {

// The per-block hand-off between the driving thread and its helper threads.
// The driver publishes a block in one atomic (an epoch number); helpers spin
// briefly on it, then sleep on it (a futex through std::atomic::wait), so a
// block published at any moment wakes them: no wake-up is lost, whether a
// helper sleeps, spins or is still finishing the previous block. Items of
// the block are claimed one at a time from one atomic, by helpers and by the
// driver alike (the driver helps with what is still unclaimed), so the load
// spreads by itself; completions are counted in one atomic. Claims and
// completions carry the block's epoch, so a helper late from an earlier
// block can neither take nor count an item of this one.
//
// Threads: begin, help, waitUntil and the counters on the one driving thread
// (real-time: no lock, no allocation; sleeping helpers cost one futex call);
// construction, setItemCount and destruction while no block runs.
class BlockBarrier {
public:
    // Runs item i of the current block; called on helpers and the driver.
    using Work = std::function<void(uint32_t item)>;

    // Starts `helpers` threads (0: the driver does everything).
    BlockBarrier(int helpers, Work work);
    ~BlockBarrier();
    BlockBarrier(const BlockBarrier&) = delete;
    BlockBarrier& operator=(const BlockBarrier&) = delete;

    // The number of items each block has. While no block runs.
    void setItemCount(uint32_t count) { count_.store(count, std::memory_order_relaxed); }
    uint32_t itemCount() const { return count_.load(std::memory_order_relaxed); }
    int helperCount() const { return static_cast<int>(threads_.size()); }

    // Publishes a new block and wakes the helpers.
    void begin();
    // Runs unclaimed items on the calling (driving) thread until none is left.
    void help();
    // Waits until every item of the block has completed or the host-time
    // deadline (nanoseconds, PHostTimeNanos) has passed; answers the number
    // of items not completed by then (each an overload).
    uint32_t waitUntil(uint64_t deadlineNanos);

private:
    // Claims the next item of the epoch; false when none is left or the
    // epoch has moved on.
    bool claim(uint32_t epoch, uint32_t& item);
    void complete(uint32_t epoch);
    void helperLoop(uint32_t last);

    Work work_;
    std::atomic<uint32_t> count_{0};  // published with the epoch
    // Each packs the epoch (high 32 bits) with an item index or a count.
    alignas(64) std::atomic<uint32_t> epoch_{0};
    alignas(64) std::atomic<uint64_t> next_{0};
    alignas(64) std::atomic<uint64_t> done_{0};
    alignas(64) std::atomic<bool> quit_{false};
    std::vector<std::thread> threads_;
};

} // namespace tarvik
