#pragma once
#include "devices/timers/Timer.h"
#include "util/threads/Condition.h"
#include "util/threads/ThreadDetached.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// Renders an instance faster than real time: a thread (priority 60 % of
// the normal policy's range, no real-time policy) that runs block frames
// back to back while started, yielding after each millisecond of blocks (a
// 50 us sleep after each block on a single processor). No load is measured
// offline. A block that throws is logged and the loop goes on with the
// next one.
//
// The thread starts with the timer (start(), by the device manager) and
// idles until startTimer; destroy ends the loop and the thread deletes the
// timer.
//
// Threads: startTimer, stop, isRunning and destroy on the GUI thread under
// the instance's "psr" lock; stop returns once no block of the timer runs.
// The loop reads the flags (atomics, acquire) on its own thread; "Offline"
// only shortens its idle wait.
class OfflineTimer : public Timer, public ThreadDetached {
public:
    OfflineTimer();
    ~OfflineTimer() override;

    bool startTimer(NodletInstance* instance) override;
    bool stop() override;
    bool isRunning() override { return running_.load(std::memory_order_acquire); }
    void destroy() override;

    // Blocks run so far (tests follow the render with it). Any thread.
    uint64_t blocksRun() const { return blocks_.load(std::memory_order_acquire); }

protected:
    void* Entry() override;

private:
    void runOneBlock();
    void signalWake();

    std::atomic<bool> running_{false};
    std::atomic<bool> quit_{false};
    // Set by the loop around each block; stop waits for it to clear.
    std::atomic<bool> inBlock_{false};
    std::atomic<NodletInstance*> instance_{nullptr};
    std::atomic<uint64_t> blocks_{0};
    Condition wakeCondition_;  // "Offline"
};

} // namespace tarvik
