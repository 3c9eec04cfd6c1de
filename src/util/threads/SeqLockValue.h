#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tarvik {

// A small plain value published by one writer and read whole by others
// (a sequence lock). The writer never waits, so a real-time thread may
// publish; a reader retries while a store is under way and never sees a
// half-written value. The value is kept in atomic words, so concurrent
// reads and writes are not data races.
//
// Threads: store from one thread at a time (the owner's writer); load
// from any thread.
template <typename T>
class SeqLockValue {
    static_assert(std::is_trivially_copyable_v<T>, "SeqLockValue holds plain values");

public:
    SeqLockValue() { store(T{}); }
    explicit SeqLockValue(const T& value) { store(value); }

    void store(const T& value)
    {
        uint64_t buffer[kWords] = {};
        std::memcpy(buffer, &value, sizeof(T));
        const uint32_t sequence = sequence_.load(std::memory_order_relaxed);
        sequence_.store(sequence + 1, std::memory_order_relaxed);
        // Each word is released, so a reader that sees it also sees the odd
        // count before it.
        for (size_t i = 0; i < kWords; ++i)
            words_[i].store(buffer[i], std::memory_order_release);
        sequence_.store(sequence + 2, std::memory_order_release);
    }

    T load() const
    {
        uint64_t buffer[kWords];
        for (;;) {
            const uint32_t before = sequence_.load(std::memory_order_acquire);
            if (before & 1u)
                continue;
            // Acquiring each word keeps the second count read after them.
            for (size_t i = 0; i < kWords; ++i)
                buffer[i] = words_[i].load(std::memory_order_acquire);
            if (sequence_.load(std::memory_order_relaxed) == before)
                break;
        }
        T value;
        std::memcpy(&value, buffer, sizeof(T));
        return value;
    }

private:
    static constexpr size_t kWords = (sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t);

    std::atomic<uint32_t> sequence_{0};
    std::atomic<uint64_t> words_[kWords] = {};
};

} // namespace tarvik
