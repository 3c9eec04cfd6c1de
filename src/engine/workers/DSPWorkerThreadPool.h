#pragma once
#include "engine/workers/ThreadPolicy.h"
#include "util/Singleton.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class BlockBarrier;
class DSPWorkerThread;
class SavedWorkerNumbers;
class Nodlet;
class WorkerThread;

// The process-wide pool of DSP worker threads (at most 15) and the one
// work-unit thread. Modules (typically groups) assigned to a worker are
// evaluated by it each block while the driving thread pulls the rest of the
// graph; consumers read them last (see Nodlet's waiting reads).
//
// Per block a pulling driver calls wakeWorkers(stamp) after beginning the
// block and wakeWorkUnitThread() at its end; a worker still busy with the
// previous block misses that request. Block runners use the pool's block
// barrier instead, which the same workers serve: it never loses a block.
//
// Threads: createWorkers, assignWorker, removeFromWorker, saveAssignments on
// the GUI thread (assignment changes under the instance's graph lock);
// copyAudioThreadPolicy, prepare, wakeWorkers, wakeWorkUnitThread and the
// load getters on the driving thread. The pool never owns modules or units;
// its threads delete themselves once asked to quit.
class DSPWorkerThreadPool : public Singleton<DSPWorkerThreadPool> {
public:
    static constexpr int32_t kMaxWorkers = 15;

    // Workers for a machine with this many processors: one fewer, at most
    // 15, none below 2.
    static int32_t workerCountForProcessors(int32_t processors);

    // Start-up, once: n workers (clamped to 0..15) and the work-unit thread,
    // which exists even with no worker.
    void createWorkers(int32_t n);
    int32_t workerCount() const { return workerCount_; }

    // First callback of a started audio or slave device, on its thread:
    // copies the calling thread's scheduling to every worker and the
    // work-unit thread (a real-time policy becomes SCHED_FIFO at the same
    // priority where permitted; each thread logs once when refused).
    void copyAudioThreadPolicy();
    // Right after copyAudioThreadPolicy: load factors for the settings.
    void prepare(uint32_t framesPerBlock, double sampleRate, double bufferSize);

    // Assigns the module to worker n; n = -1 or a worker that does not
    // exist picks the first idle worker, else the heaviest-weighted one
    // (lowest index on ties). Answers the worker used, -1 without workers.
    int32_t assignWorker(Nodlet* module, int32_t n);
    // The assignment a patch holds: worker n where this machine has it,
    // else where assignWorker(-1) puts it (no worker at all: the driving
    // thread runs the module). n is then kept and saved in place of the
    // worker used, so that the patch keeps its assignment for a machine
    // with more workers, until the module is assigned again or leaves its
    // group. Answers the worker used, -1 without workers.
    int32_t assignAsSaved(Nodlet* module, int32_t n);
    // Takes the module off worker n (nothing when n is not an active worker).
    void removeFromWorker(int32_t n, Nodlet* module);
    // Module UID -> worker index for every assignment (the number the patch
    // gave where this machine lacks that worker); entries already in the
    // map are kept.
    void saveAssignments(std::map<std::string, int32_t>& out);

    // Driver, real-time: wakes every active worker with the stamp, in index
    // order; wakes the work-unit thread when it has units.
    void wakeWorkers(uint64_t stamp);
    void wakeWorkUnitThread();
    // Driver, end of block: writes the workers' average loads into loads
    // (at most max, index order) and answers whether any worker's last load
    // reached the overload threshold.
    bool readLoads(float* loads, size_t max, size_t& count) const;
    // Driver, end of block: appends the existing pool's worker loads to
    // loads (nothing when there is no pool) and answers whether any worker
    // is overloaded. Allocates only past the vector's reserved room.
    static bool appendExistingLoads(std::vector<float>& loads);

    // Sleeps until every pass under way on a worker is over
    // (DSPWorkerThread::waitOutPass): a mark the passes read, stored
    // before, holds for every pass from here on. GUI thread.
    void waitOutPasses() const;

    // Processing starts again: workers whose module threw run again.
    void clearCrashFlags();

    // The block barrier the workers serve (shared: a runner keeps it while
    // it may still drive a block). Any thread.
    const std::shared_ptr<BlockBarrier>& getBlockBarrier() const { return barrier_; }

    DSPWorkerThread* getWorker(int32_t n) const;
    WorkerThread* getWorkerThread() const { return workerThread_; }
    double getOverloadThreshold() const { return overloadThreshold_; }
    const ThreadPolicy& getTimeConstraint() const { return timeConstraint_; }

protected:
    // Reads "DSP.cpuOverloadWarning" (percent, default 100).
    DSPWorkerThreadPool();
    // Asks every thread to quit; does not wait for them.
    ~DSPWorkerThreadPool() override;

private:
    friend class Singleton<DSPWorkerThreadPool>;

    std::shared_ptr<BlockBarrier> barrier_;
    int32_t workerCount_ = 0;
    std::map<int32_t, DSPWorkerThread*> workers_;
    std::unique_ptr<SavedWorkerNumbers> savedNumbers_;
    WorkerThread* workerThread_ = nullptr;
    ThreadPolicy timeConstraint_;
    double overloadThreshold_ = 1.0;
};

} // namespace tarvik
