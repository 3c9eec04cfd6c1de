#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvik {

// The messages an OSC extractor received and its block has not taken yet:
// a fixed ring of records, each a count and `width` values, allocated once
// by the constructor. A full ring refuses the record and counts it.
//
// Threads: one producer (the OSC receive thread, or whoever calls the
// extractor's oscMessage, serialised by the extractor's "OSCE") pushes; one
// consumer (the processing thread) reads the front and pops; neither waits
// nor allocates. The indexes are published with release and read with
// acquire, so a record is whole before the consumer sees it.
class OSCValueQueue {
public:
    OSCValueQueue(size_t capacity, size_t width)
        : slots_(capacity + 1), width_(width), values_(new double[(capacity + 1) * width]()),
          counts_(new int32_t[capacity + 1]())
    {
    }
    OSCValueQueue(const OSCValueQueue&) = delete;
    OSCValueQueue& operator=(const OSCValueQueue&) = delete;

    // Copies width values; false (counted as dropped) when the ring is full.
    bool push(const double* values, int32_t count)
    {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        const size_t next = tail + 1 == slots_ ? 0 : tail + 1;
        if (next == head_.load(std::memory_order_acquire)) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        double* slot = values_.get() + tail * width_;
        for (size_t j = 0; j < width_; ++j)
            slot[j] = values[j];
        counts_[tail] = count;
        tail_.store(next, std::memory_order_release);
        return true;
    }
    // The oldest record, or null when none waits.
    const double* front(int32_t& count) const
    {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return nullptr;
        count = counts_[head];
        return values_.get() + head * width_;
    }
    // Drops the record front() gave.
    void pop()
    {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head != tail_.load(std::memory_order_acquire))
            head_.store(head + 1 == slots_ ? 0 : head + 1, std::memory_order_release);
    }
    bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }
    size_t capacity() const { return slots_ - 1; }
    size_t width() const { return width_; }
    // Records refused since construction. Any thread.
    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    const size_t slots_;
    const size_t width_;
    std::unique_ptr<double[]> values_;
    std::unique_ptr<int32_t[]> counts_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
    std::atomic<uint64_t> dropped_{0};
};

} // namespace tarvik
