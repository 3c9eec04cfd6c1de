#pragma once
#include "engine/walk/BlockSchedule.h"
#include "engine/walk/MemberWalk.h"
#include "engine/workers/BlockBarrier.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

class DSPInfo;
class Nodlet;
struct NodletRunState;
class SyncSource;

// Runs a patch one block at a time through its compiled schedule: the one
// entry point that device callbacks, the system timer and the offline
// renderer call. runBlock does, in order:
//   0. (connectSources, before it) the block's sync-source pass, which
//      leaves the sources of worker items to those items;
//   1. begin the block: take over the newest published schedule (unless
//      that pass did), and walk what its worker-owned modules read
//      (BlockSchedule::runBeforeWorkers);
//   2. wake the workers: publish the block of worker-owned modules on the
//      DSP worker pool's block barrier (workers and the driver claim them
//      one by one; past the barrier's BlockSchedule::kMaxWorkerItems, the
//      driver runs the rest in step 3);
//   3. help with unclaimed worker-owned modules, run those the barrier does
//      not hold, then wait for all of them
//      with a deadline of one block period (offline: one second); each one
//      late is counted as an overload and its outputs read as silence in this
//      block (an on-time module is never read as silence). Without workers,
//      or while another runner drives the barrier, the driver runs them;
//   4. walk the schedule for everything else;
//   5. end the block.
//
// Threads: construction, publish and collect on the GUI thread (publish under
// the instance's graph lock while processing runs, like every graph change:
// link, unlink, add, remove, processing mode, enabling, DSP settings: the
// instance does it through NodletContext::graphChanged); runBlock and the
// counters on the one driving thread at a time, which tries the graph lock
// around each block as for the pull evaluation. Schedules
// pass from the GUI thread to the driver through atomic pointers; the one
// the driver retires is freed by the next publish or collect on the GUI
// thread, never on the driver.
class BlockRunner : public MemberWalk {
public:
    // helpers: DSP workers to start in the process's worker pool when it has
    // none yet (0: the pool as it is). Every runner shares the pool's
    // workers and its block barrier.
    explicit BlockRunner(int helpers = 0);
    ~BlockRunner() override;
    BlockRunner(const BlockRunner&) = delete;
    BlockRunner& operator=(const BlockRunner&) = delete;

    // Compiles a schedule of the modules and hands it to the driver for its
    // next block. GUI thread.
    void publish(const std::vector<Nodlet*>& modules);
    // The walk of a group's members (with its pin modules) that feed its
    // output pin module, which collects them (BlockSchedule::build), or that
    // its members ticked after the block read (BlockSchedule::drivenPart;
    // outputPin null: the group has none). Its worker-owned members are its
    // worker items, handed out on the pool's block barrier when the thread
    // running the group can take it (else run there). GUI thread.
    void publishGroup(const std::vector<Nodlet*>& members, Nodlet* outputPin);
    // The walk of what a group's members ticked after the block read
    // (BlockSchedule::drivenPart, ends only: a worker-owned member only
    // where they read it or it holds such a member), for blocks in which the
    // group's walk does not run (GroupWalks.h). Its worker items are among
    // the group's walk's, which leaves them off the pool's passes. GUI thread.
    void publishEnds(const std::vector<Nodlet*>& members);
    // Frees a schedule the driver has retired. GUI thread.
    void collect();
    // True when every schedule the driver may run now walks alone
    // (BlockSchedule::walksAlone): the one published last and, until the
    // driver has taken that over, the one it took before. GUI thread.
    bool runsAlone() const;
    // True when the schedule published last walks alone, or beside its
    // worker items (BlockSchedule::walksBesideWorkers) and leaves nothing
    // to the pool's passes now: the modules' readByWorkers are that
    // schedule's, which every block beside a fenced step runs, whether the
    // driver has taken it over yet or not. GUI thread.
    bool runsBesideWorkers() const;
    // How many walks every runner has compiled from modules (publish,
    // publishGroup, publishEnds; emptying one is not counted), for tests
    // that count what an edit compiles. Any thread.
    static uint64_t compilationCount();

    // The block start's sync-source pass: takes over the newest published
    // schedule and runs each source's block routine (connectListeners) in
    // order, except those the schedule leaves to their worker items
    // (BlockSchedule::takeSource). The runBlock of the same stamp then runs
    // that schedule. Driving thread.
    void connectSources(const std::vector<SyncSource*>& sources, uint64_t stamp);

    // One block for the stamp (see above). Driving thread. wakePasses (may
    // be null) is called with the stamp before anything runs when the
    // worker pool's own passes are wanted: no schedule yet, or one that
    // leaves worker-owned modules to them (BlockSchedule::needsWorkerPasses:
    // past the items it hands out, or nested in a group whose walk does not
    // hand them out now).
    // False when there was no schedule to run.
    bool runBlock(uint64_t stamp, void (*wakePasses)(uint64_t) = nullptr);

    // Takes over the newest published schedule and returns it, for a driver
    // that runs parts of it itself (a group's steps). Driving thread.
    const BlockSchedule* adoptNewest();
    // The runner behind a walk a run state keeps (null for null): every
    // such walk is one (GroupWalks.cpp makes them).
    static BlockRunner* from(MemberWalk* walk) { return static_cast<BlockRunner*>(walk); }
    // A group's walk run by its output pin's gathering or an end's
    // (MemberWalk). Driving thread.
    void runWalk(uint64_t stamp) override;
    void runSteps(uint64_t stamp) override;

    // Worker-owned modules that missed their deadline, since construction.
    uint64_t overloads() const { return overloads_.load(std::memory_order_relaxed); }
    // The schedule the driver runs (null before its first block).
    const BlockSchedule* current() const { return current_ ? &current_->schedule : nullptr; }

private:
    // A schedule with what the driver needs to hand its worker items out.
    struct Compiled {
        BlockSchedule schedule;
        std::vector<void*> items;                // the worker items (BlockSchedule::WorkerItem)
        std::shared_ptr<BlockBarrier> barrier;   // null: no workers
    };
    // Takes over the newest published schedule. Driving thread.
    void adopt();
    // The schedule's worker items and the barrier to hand them out on;
    // marks them, and only them among the modules, as left by the pool's
    // passes (NodletRunState::walkedItem). GUI thread.
    static void handOutItems(Compiled& compiled, const std::vector<Nodlet*>& modules);
    // The schedule's worker items and the barrier, marking none.
    static void listItems(Compiled& compiled);
    static void countCompilation(const std::vector<Nodlet*>& modules);
    static void runItem(void* item, uint64_t stamp);
    static void fetchOutputs(void* item);

    // Hands a schedule to the driver (GUI thread), noting how it walks.
    void hand(Compiled* compiled);

    std::atomic<Compiled*> pending_{nullptr};
    // The GUI thread's: whether the schedule published last walks alone,
    // and the one the driver took over last (as far as it can tell).
    bool publishedAlone_ = true;
    bool takenAlone_ = true;
    bool publishedBesideWorkers_ = false;
    // The schedule published last, freed by this thread only once another
    // is published.
    const Compiled* published_ = nullptr;
    std::atomic<Compiled*> retired_{nullptr};
    Compiled* current_ = nullptr;  // the driver's
    // The driver's: the stamp of the source pass that took over current_.
    uint64_t sourcePassStamp_ = 0;
    bool sourcePassDone_ = false;
    std::atomic<uint64_t> overloads_{0};
};

} // namespace tarvik
