#pragma once
#include "util/threads/MutexOLD.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <set>

namespace tarvik {

// The parameter ids a unit window refreshes on its next GUI tick. Writers
// try the lock "NAUG2" and add the id to the set; when the lock is busy
// (the tick is draining, or another writer holds it) the id goes into one
// of a few lock-free slots instead, and the tick folds those in, so an id
// reported while the lock is busy is retried on the next tick rather than
// lost. When every slot is taken too, the window is told to refresh all.
//
// Threads: queue from any thread (never waits or allocates on the busy
// path); take on the GUI thread only.
class AUChangedIds {
public:
    static constexpr size_t kRetrySlots = 32;

    AUChangedIds();

    // Any thread.
    void queue(int32_t id);
    // GUI thread: moves the queued ids into out (ascending, each once).
    // False when the lock was busy: the set's ids wait for the next tick
    // (out still gets those parked in the slots). all is set when the slots
    // ran out.
    bool take(std::set<int32_t>& out, bool& all);
    // Without the lock: whether anything waits.
    bool pending() const;

    // For tests: the lock the writers try.
    MutexOLD& lock() { return lock_; }

private:
    static constexpr int64_t kEmpty = INT64_MIN;

    MutexOLD lock_{"NAUG2"};
    std::set<int32_t> ids_;                  // guarded by lock_
    std::atomic<size_t> count_{0};           // size of ids_, read without the lock
    std::array<std::atomic<int64_t>, kRetrySlots> retry_;
    std::atomic<bool> overflow_{false};
};

} // namespace tarvik
