#pragma once
#include <atomic>
#include <cstddef>
#include <memory>

namespace tarvik {

// A fixed-capacity single-producer/single-consumer ring of plain records:
// push and pop never wait and never allocate (the ring is allocated by the
// constructor). A full ring refuses the push, so the producer decides what
// to do with the record.
//
// Threads: one producer thread calls push, one consumer thread calls pop at
// a time (callers serialise several producers themselves); empty() and
// capacity() from either.
template <typename T>
class BoundedSpscQueue {
public:
    explicit BoundedSpscQueue(size_t capacity) : size_(capacity + 1), slots_(new T[capacity + 1]) {}
    BoundedSpscQueue(const BoundedSpscQueue&) = delete;
    BoundedSpscQueue& operator=(const BoundedSpscQueue&) = delete;

    // False when the ring is full (the record is not kept).
    bool push(const T& item)
    {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        const size_t next = tail + 1 == size_ ? 0 : tail + 1;
        if (next == head_.load(std::memory_order_acquire))
            return false;
        slots_[tail] = item;
        tail_.store(next, std::memory_order_release);
        return true;
    }
    // False when nothing waits.
    bool pop(T& out)
    {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return false;
        out = slots_[head];
        head_.store(head + 1 == size_ ? 0 : head + 1, std::memory_order_release);
        return true;
    }
    bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }
    size_t capacity() const { return size_ - 1; }

private:
    const size_t size_;
    std::unique_ptr<T[]> slots_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

} // namespace tarvik
