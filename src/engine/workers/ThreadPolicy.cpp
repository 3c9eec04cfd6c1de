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
    if (policy.isRealTime()) {
        target = SCHED_FIFO;
        param.sched_priority = policy.priority;
    }
    return pthread_setschedparam(pthread_self(), target, &param) == 0;
}

int32_t processorCount()
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : int32_t(n);
}

} // namespace tarvik
