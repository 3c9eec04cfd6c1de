#pragma once
#include <cstdint>

namespace tarvik {

// The scheduling of a processing thread as the worker pool copies it from
// the audio thread: the policy (SCHED_OTHER, SCHED_FIFO, SCHED_RR) and the
// real-time priority.
struct ThreadPolicy {
    int32_t policy = 0;    // SCHED_OTHER
    int32_t priority = 0;

    bool isRealTime() const;

    // The calling thread's scheduling; false when it cannot be read.
    static bool readCallingThread(ThreadPolicy& out);
    // Gives the calling thread this scheduling: a real-time policy becomes
    // SCHED_FIFO with the same priority, anything else the normal policy.
    // False when the system refuses (no real-time rights); the thread then
    // keeps its scheduling.
    static bool applyToCallingThread(const ThreadPolicy& policy);
};

// The processors this process may run on (its affinity mask), at least 1;
// the processors online where the mask cannot be read. A process confined
// to some cores (taskset, a container's cpuset) counts only those.
int32_t processorCount();
// Whether this process may run on processor n (every processor where the
// mask cannot be read).
bool processorUsable(int32_t n);

} // namespace tarvik
