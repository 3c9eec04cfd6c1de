#pragma once
#include "util/threads/MutexOLD.h"

namespace tarvik {

// Scoped lock on a MutexOLD: locks when built and keeps the result, unlocks
// when destroyed only if it locked. A caller whose lock failed logs its own
// line and skips the guarded work:
//
//     MutexLocker locker(mutex);
//     if (!locker.isLocked()) { Log::error("Owner::op MutexLocker FAILED!"); return; }
//
// Waits for the mutex, so never on a real-time thread (those use tryLock).
// Used on the thread that built it only.
class MutexLocker {
public:
    explicit MutexLocker(MutexOLD& mutex) : mutex_(&mutex), locked_(mutex.lock()) {}
    // A null mutex counts as a failed lock.
    explicit MutexLocker(MutexOLD* mutex) : mutex_(mutex), locked_(mutex && mutex->lock()) {}
    ~MutexLocker()
    {
        if (locked_)
            mutex_->unlock();
    }

    MutexLocker(const MutexLocker&) = delete;
    MutexLocker& operator=(const MutexLocker&) = delete;

    bool isLocked() const { return locked_; }
    explicit operator bool() const { return locked_; }

private:
    MutexOLD* mutex_;
    bool locked_;
};

} // namespace tarvik
