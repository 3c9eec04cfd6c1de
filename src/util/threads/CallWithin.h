#pragma once
#include "util/threads/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace tarvik {

// Runs call() on a detached helper thread and waits for it at most ms:
// for library calls that may never return (a server that died). Its value
// when it returned in time; otherwise the helper is left to it, holding
// what call captured. Never on a real-time thread.
template <class T, class F>
std::optional<T> callWithin(uint32_t ms, F call)
{
    struct Result {
        Semaphore done{"callWithin", 0, 1};
        std::atomic<T> value{};
    };
    auto result = std::make_shared<Result>();
    std::thread([result, call = std::move(call)]() mutable {
        result->value.store(call(), std::memory_order_release);
        result->done.release();
    }).detach();
    if (!result->done.timedAcquire(ms))
        return std::nullopt;
    return result->value.load(std::memory_order_acquire);
}

} // namespace tarvik
