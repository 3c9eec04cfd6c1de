#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// A double-ended queue of at most a fixed number of elements, its storage
// allocated once when it is made: insertion at either end and removal at the
// front in constant time without allocating. An insertion into a full queue
// is dropped and counted.
//
// Threads: one thread at a time (the processing thread of its module);
// dropped() may be read from any thread (relaxed: a statistic).
template <class T>
class BoundedDeque {
public:
    explicit BoundedDeque(size_t capacity) : items_(capacity > 0 ? capacity : 1) {}

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return items_.size(); }
    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

    bool pushBack(const T& item)
    {
        if (!roomForOne())
            return false;
        items_[(head_ + size_) % items_.size()] = item;
        ++size_;
        return true;
    }
    bool pushFront(const T& item)
    {
        if (!roomForOne())
            return false;
        head_ = head_ == 0 ? items_.size() - 1 : head_ - 1;
        items_[head_] = item;
        ++size_;
        return true;
    }
    // The front element; only on a queue that is not empty.
    const T& front() const { return items_[head_]; }
    void popFront()
    {
        if (size_ == 0)
            return;
        head_ = head_ + 1 == items_.size() ? 0 : head_ + 1;
        --size_;
    }

private:
    bool roomForOne()
    {
        if (size_ < items_.size())
            return true;
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }

    std::vector<T> items_;
    size_t head_ = 0;
    size_t size_ = 0;
    std::atomic<uint64_t> dropped_{0};
};

} // namespace tarvik
