#pragma once
#include "util/threads/Condition.h"

#include <cstdint>

namespace tarvik {

// A named counting semaphore built on Condition. The count never drops
// below 0 and, when maximum is not 0, never exceeds maximum. With count 0 and
// maximum 1 it is a one-shot event that cannot accumulate.
//
// Any thread may call acquire, tryAcquire, timedAcquire and release; they
// take and release the semaphore's own mutex themselves, so a caller must
// not hold it. acquire and timedAcquire wait: never on a real-time thread.
// The inherited waits and signals are closed here: a wait would need the
// caller to hold the mutex, and the counting operations replace them.
class Semaphore : public Condition {
public:
    // maximum 0 means no bound; an initial count above the maximum is cut to it.
    Semaphore(const std::string& name, uint64_t initialCount, uint64_t maximum);

    // Waits until a unit is available and takes it; false on a lock or wait
    // failure (logged).
    virtual bool acquire();
    // Takes a unit when one is available, without waiting.
    virtual bool tryAcquire();
    // As acquire, giving up when ms milliseconds pass without a unit; the
    // whole call takes at most that long, however often it is woken.
    virtual bool timedAcquire(uint32_t ms);
    // Adds a unit and wakes one waiter; false, and nothing changes, when the
    // maximum is set and reached.
    virtual bool release();

    // The units available now (a snapshot; takes the semaphore's mutex).
    uint64_t getCount();

private:
    using Condition::broadcast;
    using Condition::signal;
    using Condition::timedWait;
    using Condition::timedWaitNanos;
    using Condition::wait;

    uint64_t count_;
    uint64_t maximum_;
};

} // namespace tarvik
