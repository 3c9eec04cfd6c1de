#pragma once

namespace tarvik {

class MutexOLD;
class Nodlet;

// The processing side of a module's mutex: tries it once and, when another
// thread holds it, zeroes every sample output of the module so that the
// block is silent. Unlocks on destruction when it took the mutex.
//
//     ProcessTryLock lock(mutex_, *this);
//     if (!lock.locked())
//         return;
//
// Processing threads only; never waits.
class ProcessTryLock {
public:
    ProcessTryLock(MutexOLD& mutex, Nodlet& module);
    ~ProcessTryLock();
    ProcessTryLock(const ProcessTryLock&) = delete;
    ProcessTryLock& operator=(const ProcessTryLock&) = delete;

    bool locked() const { return locked_; }

    // For work outside processing (the idle pass): takes the mutex with
    // tryLock, sleeping 10 ms between attempts, so that a processing thread
    // never meets a blocked lock call. Returns once it holds the mutex;
    // false only when the mutex is unusable.
    static bool acquirePolitely(MutexOLD& mutex);

private:
    MutexOLD& mutex_;
    bool locked_;
};

} // namespace tarvik
