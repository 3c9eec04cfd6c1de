/*
 * Reads and sets the calling thread's scheduling through pthreads, and tells from its affinity
 * mask which processors it may run on, with a fallback where that mask cannot be read.
 */
#include "engine/workers/ThreadPolicy.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace tarvik {

bool ThreadPolicy::isRealTime() const
{
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

bool ThreadPolicy::readCallingThread(ThreadPolicy& out)
{
    int policy = SCHED_OTHER;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0)
        return false;
    out.policy = policy;
    out.priority = param.sched_priority;
    return true;
}

bool ThreadPolicy::applyToCallingThread(const ThreadPolicy& policy)
{
    sched_param param{};
    int target = SCHED_OTHER;
    // Linux accepts only priority 0 with SCHED_OTHER, so the priority is copied for real-time
    // policies alone: a stored priority of 20 beside SCHED_OTHER would otherwise make the call
    // fail.
    if (policy.isRealTime()) {
        target = SCHED_FIFO;
        param.sched_priority = policy.priority;
    }
    return pthread_setschedparam(pthread_self(), target, &param) == 0;
}

namespace {

bool readAffinity(cpu_set_t& set)
{
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0;
}

} // namespace

int32_t processorCount()
{
    cpu_set_t set;
    if (readAffinity(set))
        return int32_t(CPU_COUNT(&set));
    // sysconf gives -1 on failure, which becomes 1.
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : int32_t(n);
}

bool processorUsable(int32_t n)
{
    cpu_set_t set;
    if (n < 0 || !readAffinity(set))
        return true;
    return n < CPU_SETSIZE && CPU_ISSET(n, &set);
}

} // namespace tarvik
