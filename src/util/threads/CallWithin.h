#pragma once
#include "util/threads/Semaphore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace tarvik {

// What a call handed to a helper thread gives back. Shared by the caller,
// who may give up on it, and the helper. The value is written before the
// semaphore is released and read only after it was taken, so the semaphore
// orders it (an atomic of a larger value, such as an optional, would need
// the atomic library's locks).
template <class T>
struct CallResult {
    Semaphore done{"callWithin", 0, 1};
    T value{};

    // The helper's side.
    template <class F>
    void run(F& call)
    {
        value = call();
        done.release();
    }
    // The caller's side: the value when the call returned within ms.
    std::optional<T> waitFor(uint32_t ms)
    {
        if (!done.timedAcquire(ms))
            return std::nullopt;
        return value;
    }
};

// Runs call() on a detached helper thread and waits for it at most ms:
// for library calls that may never return (a server that died). Its value
// when it returned in time; otherwise the helper is left to it, holding
// what call captured. Never on a real-time thread.
template <class T, class F>
std::optional<T> callWithin(uint32_t ms, F call)
{
    auto result = std::make_shared<CallResult<T>>();
    std::thread([result, call = std::move(call)]() mutable { result->run(call); }).detach();
    return result->waitFor(ms);
}

} // namespace tarvik
