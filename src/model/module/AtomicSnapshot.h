#pragma once
#include <atomic>
#include <memory>
#include <thread>

namespace tarvik {

// An immutable value shared between threads: readers take the current
// snapshot (a shared pointer copy) and keep using it while writers publish a
// new one. load and store hold a spin flag only for the pointer copy or swap
// (a reference count change, no allocation, no system call), so real-time
// readers never wait on a writer's work; the value itself is built by the
// writer before store and released by whoever drops the last copy.
//
// Any thread may call load and store.
template <class T>
class AtomicSnapshot {
public:
    using Ptr = std::shared_ptr<const T>;

    AtomicSnapshot() = default;
    explicit AtomicSnapshot(Ptr value) : value_(std::move(value)) {}
    AtomicSnapshot(const AtomicSnapshot&) = delete;
    AtomicSnapshot& operator=(const AtomicSnapshot&) = delete;

    Ptr load() const
    {
        acquire();
        Ptr copy = value_;
        release();
        return copy;
    }

    void store(Ptr value)
    {
        acquire();
        value_.swap(value);
        release();
        // The former value is released here, outside the flag.
    }

private:
    void acquire() const
    {
        int spins = 0;
        while (busy_.test_and_set(std::memory_order_acquire)) {
            while (busy_.test(std::memory_order_relaxed)) {
                if (++spins > 64)
                    std::this_thread::yield();
            }
        }
    }
    void release() const { busy_.clear(std::memory_order_release); }

    mutable std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    Ptr value_;
};

} // namespace tarvik
