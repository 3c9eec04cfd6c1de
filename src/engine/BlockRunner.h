#pragma once
#include "engine/BlockSchedule.h"
#include "engine/workers/BlockBarrier.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

class DSPInfo;
class Nodlet;
struct NodletRunState;

// Runs a patch one block at a time through its compiled schedule: the one
// entry point that device callbacks, the system timer and the offline
// renderer call. runBlock does, in order:
//   1. begin the block: take over the newest published schedule;
//   2. wake the helpers: publish the block of worker-owned modules on the
//      block barrier (helpers and the driver claim them one by one);
//   3. help with unclaimed worker-owned modules, then wait for all of them
//      with a deadline of one block period (offline: one second); each one
//      late is counted as an overload and its outputs read as silence in this
//      block (an on-time module is never read as silence);
//   4. walk the schedule for everything else;
//   5. end the block.
//
// Threads: publish, collect and setHelpers on the GUI thread (publish under
// the instance's graph lock while processing runs, like every graph change:
// link, unlink, add, remove, processing mode, enabling, DSP settings);
// runBlock and the counters on the one driving thread at a time. Schedules
// pass from the GUI thread to the driver through atomic pointers; the one
// the driver retires is freed by the next publish or collect on the GUI
// thread, never on the driver.
class BlockRunner {
public:
    // helpers: threads for worker-owned modules (0: the driver runs them).
    explicit BlockRunner(int helpers = 0);
    ~BlockRunner();
    BlockRunner(const BlockRunner&) = delete;
    BlockRunner& operator=(const BlockRunner&) = delete;

    // Compiles a schedule of the modules and hands it to the driver for its
    // next block. GUI thread.
    void publish(const std::vector<Nodlet*>& modules);
    // Frees a schedule the driver has retired. GUI thread.
    void collect();

    // One block for the stamp (see above). Driving thread.
    void runBlock(uint64_t stamp);

    // Worker-owned modules that missed their deadline, since construction.
    uint64_t overloads() const { return overloads_.load(std::memory_order_relaxed); }
    const BlockSchedule* current() const { return current_; }

private:
    // Worker-owned modules the helpers take; the driver refreshes them
    // when it takes over a schedule. A helper late from an earlier block may
    // still read them, so they live here rather than in the schedule.
    static constexpr uint32_t kMaxItems = BlockSchedule::kMaxWorkerItems;

    std::atomic<BlockSchedule*> pending_{nullptr};
    std::atomic<BlockSchedule*> retired_{nullptr};
    BlockSchedule* current_ = nullptr;  // the driver's
    std::atomic<NodletRunState*> items_[kMaxItems] = {};
    std::atomic<uint64_t> stamp_{0};    // the block the helpers run
    std::atomic<uint64_t> overloads_{0};
    std::unique_ptr<BlockBarrier> barrier_;
};

} // namespace tarvik
