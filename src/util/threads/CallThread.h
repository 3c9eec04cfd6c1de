#pragma once
#include "util/threads/CallWithin.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tarvik {

// A helper thread of its own that makes calls in the order they are given,
// for a library whose calls on one object must not overlap and may never
// return (a client whose server died or stopped). The thread is made up
// front, so a call on the way needs no new thread: a library that leaves
// the process unable to start threads (one of its own cancelled while
// starting one) cannot then hold the caller. A call not answered in time
// keeps the thread; later ones queue behind it. The thread ends once its
// owner is gone and its queue is through.
//
// Threads: post() and within() on any thread but a real-time one (the
// queue's lock is held only to add or take a call); the calls on the
// helper.
class CallThread {
public:
    explicit CallThread(const std::string& name);
    ~CallThread();
    CallThread(const CallThread&) = delete;
    CallThread& operator=(const CallThread&) = delete;

    // Runs call after the ones before it; does not wait.
    void post(std::function<void()> call);
    // Runs call (which owns what it uses: it may outlive the caller) after
    // the ones before it and waits at most ms: its value when it returned in
    // time.
    template <class T, class F>
    std::optional<T> within(uint32_t ms, F call)
    {
        auto result = std::make_shared<CallResult<T>>();
        post([result, call = std::move(call)]() mutable { result->run(call); });
        return result->waitFor(ms);
    }

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace tarvik
