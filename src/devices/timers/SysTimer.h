#pragma once
#include "devices/timers/Timer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tarvik {

// Drives an instance in real time when no device does: a thread of its own
// (normal scheduling) that runs one block frame every block period, the
// first one at once, and reports each block's load. A block whose graph
// lock is busy is skipped (and still reports its small load).
//
// Threads: startTimer, stop, isRunning and destroy on the GUI thread under
// the instance's "psr" lock (stop waits for a running tick to finish; a
// tick never takes "psr"); tick on the timer's thread. The class-wide
// values are atomics any thread may read.
class SysTimer : public Timer {
public:
    SysTimer();
    // Stops the thread when it still runs.
    ~SysTimer() override;

    bool startTimer(NodletInstance* instance) override;
    bool stop() override;
    bool isRunning() override { return running_.load(std::memory_order_acquire); }
    void destroy() override { delete this; }

    // 1 / block period: turns a block's elapsed seconds into its load.
    static float blocksPerSecond() { return blocksPerSecond_.load(std::memory_order_relaxed); }
    // Set when a tick threw; cleared by the next start. While set, ticks do
    // nothing.
    static bool timerCrashed() { return timerCrashed_.load(std::memory_order_acquire); }

    // One tick: one block frame of the instance and its load. Timer thread
    // (tests call it directly on a timer that is not running).
    void tick();

private:
    void threadMain(double periodSeconds);

    std::atomic<bool> running_{false};
    NodletInstance* instance_ = nullptr;
    std::thread thread_;
    std::mutex wakeLock_;  // "SysTimer": only shortens the wait for the next tick
    std::condition_variable wake_;
    bool quit_ = false;    // under wakeLock_

    static std::atomic<float> blocksPerSecond_;
    static std::atomic<bool> timerCrashed_;
};

} // namespace tarvik
