#pragma once
#include "util/threads/MutexOLD.h"

#include <cstdint>
#include <ctime>

namespace tarvik {

// A named MutexOLD (always of the default type) with a condition variable.
//
// wait, timedWait and timedWaitNanos require the caller to hold this
// object's own mutex (lock before, unlock after); it is released while
// waiting and held again on return. They answer true when woken (by a
// signal, a broadcast or spuriously: callers re-check their own state),
// false on a time-out (no line) or an error (one line naming the lock).
// Any thread may signal or broadcast, with or without the mutex held.
// Real-time threads never wait.
class Condition : public MutexOLD {
public:
    explicit Condition(const std::string& name);
    ~Condition() override;

    virtual bool wait();
    // Waits at most ms milliseconds from now.
    virtual bool timedWait(uint32_t ms);
    // Waits at most ns nanoseconds from now (meant for waits below a second;
    // longer ones are honoured too).
    virtual bool timedWaitNanos(uint32_t ns);
    virtual void signal();
    virtual void broadcast();

    bool isConditionValid() const { return conditionValid_; }

protected:
    // The deadline on the condition's clock (monotonic) that lies the given
    // time from now.
    static timespec deadlineAfter(uint64_t seconds, uint64_t nanoseconds);
    // One wait until an absolute deadline from deadlineAfter; same result
    // and lines as timedWait. Caller holds the mutex.
    bool waitUntil(const timespec& deadline);

    bool conditionValid_ = false;
    pthread_cond_t condition_;
};

} // namespace tarvik
