/*
 * Runs posted functions one at a time on a detached thread that shares the queue with its owner;
 * the destructor marks the end and wakes the thread without joining it.
 */
#include "util/threads/CallThread.h"

#include "util/threads/Condition.h"

#include <deque>
#include <thread>

namespace tarvik {

// The queue, shared by the owner and the helper: whichever goes last frees it.
struct CallThread::Shared {
    explicit Shared(const std::string& name) : lock(name) {}
    Condition lock;  // guards calls and ending
    std::deque<std::function<void()>> calls;
    bool ending = false;
};

CallThread::CallThread(const std::string& name) : shared_(std::make_shared<Shared>(name))
{
    // The lambda copies the shared pointer and does not capture this, so the thread may outlive
    // the object.
    std::thread([shared = shared_] {
        for (;;) {
            shared->lock.lock();
            while (shared->calls.empty() && !shared->ending)
                shared->lock.wait();
            // Empty here means ending is set: calls still queued at destruction run first.
            if (shared->calls.empty()) {
                shared->lock.unlock();
                return;
            }
            std::function<void()> call = std::move(shared->calls.front());
            shared->calls.pop_front();
            // Unlocked before the call, so one that blocks does not hold up post() or the
            // destructor.
            shared->lock.unlock();
            call();
        }
    }).detach();
}

CallThread::~CallThread()
{
    shared_->lock.lock();
    shared_->ending = true;
    shared_->lock.unlock();
    shared_->lock.signal();
}

void CallThread::post(std::function<void()> call)
{
    shared_->lock.lock();
    shared_->calls.push_back(std::move(call));
    shared_->lock.unlock();
    shared_->lock.signal();
}

} // namespace tarvik
