#pragma once
#include "util/threads/MutexOLD.h"

#include <atomic>

namespace tarvik {

// A MutexOLD that a real-time thread may ask for: while one asks (Asking),
// lock() stands back until the asker has taken the mutex or given up, so
// a holder that takes the mutex step after step hands it over at the end
// of the step under way instead of winning every race against the asker's
// tries. The asker still only tries (tryLock): it never blocks, and how
// long it keeps trying is its own choice.
//
// Any thread may call any operation; Asking is used on the thread that
// built it, which never calls lock() meanwhile.
class HandoverMutex : public MutexOLD {
public:
    using MutexOLD::MutexOLD;

    // Waits while a thread asks, then blocks until the calling thread holds
    // the mutex; false (with an error line) on failure.
    bool lock() override;
    // True while a thread asks for the mutex.
    bool asked() const { return askers_.load(std::memory_order_acquire) > 0; }

    // Asks for the mutex for the scope's life: the asker's tries meanwhile
    // win over lock(). Allocates nothing.
    class Asking {
    public:
        explicit Asking(HandoverMutex& mutex) : mutex_(mutex) { mutex_.askers_.fetch_add(1, std::memory_order_acq_rel); }
        ~Asking() { mutex_.askers_.fetch_sub(1, std::memory_order_acq_rel); }
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        HandoverMutex& mutex_;
    };

private:
    std::atomic<int> askers_{0};
};

} // namespace tarvik
