#include "util/threads/ThreadDetached.h"

#include "util/Log.h"

#include <cerrno>
#include <cxxabi.h>
#include <exception>
#include <pthread.h>
#include <sched.h>

namespace tarvik {

namespace {

// Runs one step of the thread's life so that no exception leaves the thread;
// the forced unwinding of a cancelled or exiting thread must go on.
template <typename Step>
void guarded(const char* what, Step step)
{
    try {
        step();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& e) {
        Log::error("ThreadDetached: exception in %s: %s", what, e.what());
    } catch (...) {
        Log::error("ThreadDetached: unknown exception in %s", what);
    }
}

} // namespace

ThreadDetached::ThreadDetached() = default;

ThreadDetached::~ThreadDetached() = default;

void ThreadDetached::afterEntry()
{
}

int ThreadDetached::priorityInRange(int minimum, int maximum, int32_t percentage)
{
    if (percentage < 0)
        percentage = 0;
    if (percentage > 100)
        percentage = 100;
    uint32_t span = uint32_t(maximum - minimum);
    return minimum + int((span * uint32_t(percentage)) / 100u);
}

void ThreadDetached::start()
{
    if (started_)
        return;

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        Log::error("pthread_attr_init failed");
        return;
    }
    int policy = SCHED_OTHER;
    if (pthread_attr_getschedpolicy(&attr, &policy) != 0) {
        Log::error("pthread_attr_getschedpolicy failed");
        pthread_attr_destroy(&attr);
        return;
    }
    // The priority is taken from the range of the policy the thread will
    // really run under: Linux's normal policy has a single priority (0), which
    // the round-robin policy does not accept.
    if (realTime_)
        policy = SCHED_RR;
    pthread_attr_setschedpolicy(&attr, policy);
    // Without explicit scheduling Linux ignores the attributes and the thread
    // inherits its creator's policy.
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);

    int minimum = sched_get_priority_min(policy);
    int maximum = sched_get_priority_max(policy);
    if (minimum != maximum && minimum != -1 && maximum != -1) {
        sched_param param{};
        if (pthread_attr_getschedparam(&attr, &param) != 0)
            Log::error("pthread_attr_getschedparam failed");
        param.sched_priority = priorityInRange(minimum, maximum, priorityPercentage_);
        if (pthread_attr_setschedparam(&attr, &param) != 0)
            Log::error("pthread_attr_setschedparam failed");
    }

    if (pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) != 0) {
        Log::error("pthread_attr_setdetachstate failed");
        pthread_attr_destroy(&attr);
        return;
    }

    // Set before the thread exists: once it runs, the object may be gone.
    started_ = true;
    pthread_t handle;
    int rc = pthread_create(&handle, &attr, &ThreadDetached::threadEntry, this);
    if (rc == EPERM) {
        // Without real-time rights (or where scheduling may not be set at
        // all) the thread still runs, with its creator's scheduling.
        if (policy != SCHED_OTHER)
            Log::info("real-time scheduling refused, starting a normal thread");
        pthread_attr_setinheritsched(&attr, PTHREAD_INHERIT_SCHED);
        rc = pthread_create(&handle, &attr, &ThreadDetached::threadEntry, this);
    }
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        started_ = false;
        Log::error("pthread_create failed");
    }
}

void* ThreadDetached::threadEntry(void* object)
{
    auto* self = static_cast<ThreadDetached*>(object);
    void* result = nullptr;
    guarded("Entry", [&] { result = self->Entry(); });
    guarded("afterEntry", [&] { self->afterEntry(); });
    delete self;
    return result;
}

} // namespace tarvik
