#include "engine/workers/ProcessingThread.h"

#include "util/Log.h"

namespace tarvik {

namespace {
std::atomic<int32_t> liveThreads{0};
}

ProcessingThread::ProcessingThread(const char* conditionName, const char* threadName, int32_t index)
    : condition_(conditionName), index_(index), threadName_(threadName)
{
    setPriority(0);
    setRealTime(true);
    liveThreads.fetch_add(1, std::memory_order_acq_rel);
}

ProcessingThread::~ProcessingThread()
{
    liveThreads.fetch_sub(1, std::memory_order_acq_rel);
}

int32_t ProcessingThread::liveCount()
{
    return liveThreads.load(std::memory_order_acquire);
}

void ProcessingThread::wake()
{
    // Signalled under the mutex: the sleeper checks its flags under it too,
    // so a request cannot slip in between its check and its wait.
    condition_.lock();
    condition_.signal();
    condition_.unlock();
    wakeElsewhere();
}

void ProcessingThread::requestPass()
{
    workPending_.store(true, std::memory_order_release);
    wake();
}

void ProcessingThread::requestQuit()
{
    // Everything under the mutex: the thread, once it sees the flag, takes
    // the mutex before it ends, so it cannot delete itself while this call
    // still touches it.
    condition_.lock();
    quit_.store(true, std::memory_order_release);
    condition_.signal();
    wakeElsewhere();
    condition_.unlock();
}

void ProcessingThread::setPolicy(const ThreadPolicy& policy)
{
    policy_.store(policy.policy, std::memory_order_relaxed);
    priority_.store(policy.priority, std::memory_order_relaxed);
    policyPending_.store(true, std::memory_order_release);
    wake();
}

void ProcessingThread::applyPolicy()
{
    ThreadPolicy policy;
    policy.policy = policy_.load(std::memory_order_relaxed);
    policy.priority = priority_.load(std::memory_order_relaxed);
    if (!ThreadPolicy::applyToCallingThread(policy) && !policyFailureLogged_) {
        // Without real-time rights the thread goes on as a normal one.
        policyFailureLogged_ = true;
        Log::error("%d thread_policy_set failed", index_);
    }
}

bool ProcessingThread::hasRequests() const
{
    return quit_.load(std::memory_order_acquire) || policyPending_.load(std::memory_order_acquire) ||
           workPending_.load(std::memory_order_acquire);
}

bool ProcessingThread::serviceRequests()
{
    if (quit_.load(std::memory_order_acquire)) {
        condition_.lock();
        condition_.unlock();
        return false;
    }
    if (policyPending_.exchange(false, std::memory_order_acq_rel))
        applyPolicy();
    if (!workPending_.load(std::memory_order_acquire))
        return true;
    runPass();
    workPending_.store(false, std::memory_order_release);
    passes_.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void* ProcessingThread::Entry()
{
    Log::info("%d %s in", index_, threadName_);
    for (;;) {
        condition_.lock();
        while (!hasRequests())
            condition_.wait();
        condition_.unlock();
        if (!serviceRequests())
            return nullptr;
    }
}

} // namespace tarvik
