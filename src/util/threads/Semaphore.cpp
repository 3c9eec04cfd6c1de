#include "util/threads/Semaphore.h"

namespace tarvik {

Semaphore::Semaphore(const std::string& name, uint64_t initialCount, uint64_t maximum)
    : Condition(name), count_(maximum != 0 && initialCount > maximum ? maximum : initialCount),
      maximum_(maximum)
{
}

// Each operation gives up when its lock fails: touching the count or waiting
// without the mutex would be a race, and the failed lock has been logged.
bool Semaphore::acquire()
{
    if (!lock())
        return false;
    while (count_ == 0 && wait()) {
    }
    bool taken = count_ > 0;
    if (taken)
        --count_;
    unlock();
    return taken;
}

bool Semaphore::tryAcquire()
{
    if (!lock())
        return false;
    bool taken = count_ > 0;
    if (taken)
        --count_;
    unlock();
    return taken;
}

bool Semaphore::timedAcquire(uint32_t ms)
{
    if (!lock())
        return false;
    timespec deadline = deadlineAfter(ms / 1000u, uint64_t(ms % 1000u) * 1000000u);
    // A unit released just as the wait timed out is still taken.
    while (count_ == 0 && waitUntil(deadline)) {
    }
    bool taken = count_ > 0;
    if (taken)
        --count_;
    unlock();
    return taken;
}

bool Semaphore::release()
{
    if (!lock())
        return false;
    bool added = maximum_ == 0 || count_ < maximum_;
    if (added) {
        ++count_;
        signal();
    }
    unlock();
    return added;
}

uint64_t Semaphore::getCount()
{
    if (!lock())
        return 0;
    uint64_t count = count_;
    unlock();
    return count;
}

} // namespace tarvik
