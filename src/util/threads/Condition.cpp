/*
 * Adds a condition variable to the named mutex it derives from. The constructor records in
 * conditionValid_ whether setup worked, and each later use of condition_ checks that flag first.
 * Both timed waits turn their duration into an absolute deadline and share waitUntil.
 */
#include "util/threads/Condition.h"

#include "util/Log.h"

#include <cerrno>

namespace tarvik {

// Timed waits run against the monotonic clock so that a change of the wall
// clock neither cuts a wait short nor stretches it.
Condition::Condition(const std::string& name) : MutexOLD(name, false)
{
    pthread_condattr_t attr;
    int rc = pthread_condattr_init(&attr);
    if (rc == 0) {
        rc = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
        if (rc == 0)
            rc = pthread_cond_init(&condition_, &attr);
        // The attributes matter only while the condition is initialised, so they are released
        // whether or not that worked; if their own init failed there is nothing to destroy.
        pthread_condattr_destroy(&attr);
    }
    conditionValid_ = rc == 0;
    if (!conditionValid_)
        Log::error("pthread_cond_init failed with %d for %s", rc, name_.c_str());
}

Condition::~Condition()
{
    if (conditionValid_)
        pthread_cond_destroy(&condition_);
}

// Waiting on an uninitialised condition or mutex is undefined behaviour, so
// either answers EINVAL without calling in.
bool Condition::wait()
{
    int rc = conditionValid_ && valid_ ? pthread_cond_wait(&condition_, &mutex_) : EINVAL;
    if (rc == 0)
        return true;
    Log::error("pthread_cond_wait failed with %d for %s", rc, name_.c_str());
    return false;
}

timespec Condition::deadlineAfter(uint64_t seconds, uint64_t nanoseconds)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // tv_nsec must stay below one billion, so the surplus carries into the seconds: 900000000 now
    // plus 250000000 gives one more second and 150000000.
    uint64_t nanos = uint64_t(now.tv_nsec) + nanoseconds;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + time_t(seconds + nanos / 1000000000u);
    deadline.tv_nsec = long(nanos % 1000000000u);
    return deadline;
}

bool Condition::waitUntil(const timespec& deadline)
{
    // The deadline is absolute, so waiting again with the same one after a spurious wake-up does
    // not lengthen the total wait.
    int rc = conditionValid_ && valid_ ? pthread_cond_timedwait(&condition_, &mutex_, &deadline)
                                       : EINVAL;
    if (rc == 0)
        return true;
    if (rc != ETIMEDOUT)
        Log::error("pthread_cond_timedwait_relative_np failed with %d for %s", rc, name_.c_str());
    return false;
}

bool Condition::timedWait(uint32_t ms)
{
    return waitUntil(deadlineAfter(ms / 1000u, uint64_t(ms % 1000u) * 1000000u));
}

bool Condition::timedWaitNanos(uint32_t ns)
{
    return waitUntil(deadlineAfter(0, ns));
}

void Condition::signal()
{
    // Signalling does not use the mutex, so valid_ is not checked here as it is in the waits.
    int rc = conditionValid_ ? pthread_cond_signal(&condition_) : EINVAL;
    if (rc != 0)
        Log::error("pthread_cond_signal failed with %d for %s", rc, name_.c_str());
}

void Condition::broadcast()
{
    int rc = conditionValid_ ? pthread_cond_broadcast(&condition_) : EINVAL;
    if (rc != 0)
        Log::error("pthread_cond_broadcast failed with %d for %s", rc, name_.c_str());
}

} // namespace tarvik
