#pragma once
#include <pthread.h>
#include <string>

namespace tarvik {

// A named POSIX mutex. The name only labels the error lines of this class
// and its descendants ("Graph%p", "EventQAdd%p", "PPMutex" ...).
//
// Failures never throw: every operation answers false and writes one error
// line naming the lock, so callers can skip the guarded work. A mutex whose
// initialisation failed stays invalid for its whole life and every lock
// operation on it fails with the fixed EINVAL line.
//
// Any thread may call any operation. Only a mutex built with recursive set
// may be taken again by the thread that holds it. Real-time threads use
// tryLock only, and unlock only when the try succeeded. Destroying a mutex
// that is held or waited on is not allowed; owners stop their threads first.
class MutexOLD {
public:
    // Copies the name; recursive asks for a mutex that its holder may take
    // again (it then needs as many unlocks). Otherwise the mutex is of the
    // default, non-checking type.
    explicit MutexOLD(const std::string& name, bool recursive = false);
    virtual ~MutexOLD();

    MutexOLD(const MutexOLD&) = delete;
    MutexOLD& operator=(const MutexOLD&) = delete;

    // True when the underlying mutex was initialised without error.
    virtual bool isValid() const;

    // Blocks until the calling thread holds the mutex; false (with an error
    // line) on failure.
    virtual bool lock();
    // Takes the mutex when it is free; false at once, and without a line,
    // when another thread holds it.
    virtual bool tryLock();
    // Releases the mutex; false (with an error line) on failure.
    virtual bool unlock();

    const std::string& getName() const { return name_; }

protected:
    std::string name_;
    bool valid_ = false;
    pthread_mutex_t mutex_;
};

} // namespace tarvik
