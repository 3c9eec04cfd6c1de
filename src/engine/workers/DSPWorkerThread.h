#pragma once
#include "engine/workers/ProcessingThread.h"
#include "model/groups/NodletGroupListener.h"
#include "util/threads/HandoverMutex.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik {

class BlockBarrier;
class Nodlet;

// One DSP worker: each pass evaluates its assigned modules for the stamp
// that the driver handed over (those a compiled walk hands out as worker
// items, and those already run for the stamp, left out), with
// flush-to-zero and denormals-are-zero
// set, and measures the pass as a fraction of one block period. With the
// pool's block barrier, the worker also serves the barrier's blocks (block
// runners hand their worker-owned modules out there) and sleeps on the
// barrier's wake counter instead of its condition.
//
// Threads: the driver wakes it (wake) and reads the loads on the real-time
// thread; assignments (addNodlet, removeNodlet, groupChanged) come from the
// GUI thread, in a step that fences the module (WorkerAssignment), so blocks
// play on meanwhile. "DSWTM" guards the list the GUI thread changes; a pass
// reads a copy of it published whole, and takes no lock: the copy it may
// still read is freed once that pass is over (publishModules). A pass
// leaves a fenced module as it stands.
class DSPWorkerThread : public ProcessingThread, public NodletGroupListener {
public:
    explicit DSPWorkerThread(int32_t index, std::shared_ptr<BlockBarrier> barrier = nullptr);
    ~DSPWorkerThread() override;

    // Driver: hands over the stamp and wakes the worker.
    void wake(uint64_t stamp);

    // Appends the module (no duplicate test), marks it worker-owned and
    // listens to its group. GUI thread.
    void addNodlet(Nodlet* module);
    // Takes the module off this worker; false when it is not assigned here.
    // The worker becomes idle, with its loads at 0, when its list empties.
    bool removeNodlet(Nodlet* module);
    // A child removed from its group leaves the list (the worker stays
    // active). Other events are ignored.
    void groupChanged(const NodletGroupEvent& event) override;

    // The modules, copied under the lock. GUI thread.
    std::vector<Nodlet*> getModules();
    // Sleeps until a pass under way (counted in before this reads the
    // count, sequentially consistent) is over; at once when none runs. What
    // the GUI thread stored before, sequentially consistent, every later
    // pass sees. GUI thread.
    void waitOutPass();

    // Loads: fractions of one block period. Written by the worker, read by
    // the driver (a one-block-old value only shows on the status line).
    void prepare(double sampleRate, double bufferSize, double hostTicksPerSecond);
    double getAverageLoad() const { return averageLoad_.load(std::memory_order_relaxed); }
    double getCurrentLoad() const { return currentLoad_.load(std::memory_order_relaxed); }
    double getLoadFactor() const { return loadFactor_.load(std::memory_order_relaxed); }
    double getWeight() const { return weight_; }

    // True once a module's evaluation threw on this worker; the worker then
    // reports it once to the module's instance (event 2) and skips passes
    // until the flag is cleared when processing starts again.
    bool hasCrashed() const { return crashed_.load(std::memory_order_acquire); }
    void clearCrashed() { crashed_.store(false, std::memory_order_release); }

    // Records one pass of elapsed host ticks into the loads (the pass's own
    // step, public for the arithmetic's tests).
    void recordLoad(uint64_t elapsedTicks);

protected:
    void runPass() override;
    void* Entry() override;
    void wakeElsewhere() override;

private:
    // Publishes modules_ to the passes and frees the copy they read before,
    // once no pass can still read it. Sleeps for the end of a pass under way.
    void publishModules();

    std::vector<Nodlet*> modules_;  // under mutex_
    MutexOLD mutex_;                // "DSWTM"
    // What the passes run: a copy of modules_, replaced whole.
    std::atomic<const std::vector<Nodlet*>*> passModules_{nullptr};
    // Odd while a pass runs: each start and end of one counts.
    std::atomic<uint64_t> passes_{0};
    std::atomic<uint64_t> stamp_{0};
    std::atomic<uint32_t> view_{HandoverMutex::kNow};  // the waking block's (HandoverMutex::Fence)
    std::atomic<double> loadFactor_{0.0};
    std::atomic<double> averageLoad_{0.0};
    std::atomic<double> currentLoad_{0.0};
    const double weight_ = 1.0;
    std::atomic<bool> crashed_{false};
    std::shared_ptr<BlockBarrier> barrier_;  // kept alive while the thread may serve it
};

} // namespace tarvik
