#pragma once
#include "engine/workers/ThreadPolicy.h"
#include "util/threads/Condition.h"
#include "util/threads/ThreadDetached.h"

#include <atomic>
#include <cstdint>

namespace tarvik {

// The sleeping loop shared by the DSP workers and the work-unit thread: the
// thread sleeps on its condition until it is asked to quit, to take over a
// scheduling policy, or to run a pass. A pass requested while the previous
// one still runs is dropped (the request is cleared when the pass ends), so
// a late thread never falls behind the driver; a request made while the
// thread is between passes is not lost.
//
// Starts at the lowest priority of the real-time policy (a normal thread
// where that is refused) and deletes itself once its loop has ended.
//
// Threads: request*, setPolicy and the getters from any thread (the driver
// requests passes from the real-time thread: flag stores and one signal
// under the condition's mutex, held only by the sleeping thread's checks).
class ProcessingThread : public ThreadDetached {
public:
    ProcessingThread(const char* conditionName, const char* threadName, int32_t index);
    ~ProcessingThread() override;

    // Asks for one pass and wakes the thread.
    void requestPass();
    // Asks the loop to end at its next wake-up and wakes it. The caller must
    // not touch the object afterwards: it deletes itself.
    void requestQuit();
    // Hands the thread a scheduling policy to apply to itself.
    void setPolicy(const ThreadPolicy& policy);

    bool isActive() const { return active_.load(std::memory_order_acquire); }
    int32_t getIndex() const { return index_; }
    // Passes completed so far.
    uint64_t passCount() const { return passes_.load(std::memory_order_acquire); }

    // Thread objects alive in the process (tests wait for the pool's
    // threads to end).
    static int32_t liveCount();

protected:
    void* Entry() override;
    // One pass; runs on the thread.
    virtual void runPass() = 0;
    void setActive(bool on) { active_.store(on, std::memory_order_release); }
    // Wakes the sleeping loop, and wherever else the thread may sleep.
    void wake();
    // Wakes a thread that sleeps elsewhere than on its condition (a DSP
    // worker on the block barrier). Called under the condition's mutex when
    // quitting: the thread cannot end (and delete itself) meanwhile.
    virtual void wakeElsewhere() {}
    // A quit, policy or pass request is pending.
    bool hasRequests() const;
    // Carries out the pending requests: false when asked to quit (once the
    // quitting caller has let go of the thread), else applies a pending
    // policy and runs a pending pass.
    bool serviceRequests();

    Condition condition_;
    const int32_t index_;

private:
    void applyPolicy();

    const char* threadName_;
    std::atomic<bool> active_{false};
    std::atomic<bool> quit_{false};
    std::atomic<bool> policyPending_{false};
    std::atomic<bool> workPending_{false};
    std::atomic<int32_t> policy_{0};
    std::atomic<int32_t> priority_{0};
    std::atomic<uint64_t> passes_{0};
    bool policyFailureLogged_ = false;
};

} // namespace tarvik
