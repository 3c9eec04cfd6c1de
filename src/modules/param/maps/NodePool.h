#pragma once
#include <cstddef>
#include <memory>
#include <new>

namespace tarvik {

// A fixed number of equal slots made once, handed out and taken back in
// constant time without touching the heap: the nodes of a map whose
// insertions run on a processing thread. PoolAllocator<T> draws its
// single-object allocations from one pool.
//
// Threads: the pool is used under its owner's lock (one thread at a time).
class NodePool {
public:
    static constexpr size_t kSlotBytes = 128;

    explicit NodePool(size_t slots);
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    size_t capacity() const { return slots_; }
    size_t used() const { return used_; }
    // A free slot; throws std::bad_alloc when none is left (owners check
    // used() < capacity() first).
    void* take();
    void give(void* slot);

private:
    struct Slot {
        alignas(std::max_align_t) unsigned char bytes[kSlotBytes];
    };
    size_t slots_;
    std::unique_ptr<Slot[]> storage_;
    std::unique_ptr<size_t[]> free_;
    size_t freeCount_;
    size_t used_ = 0;
};

template <class T>
class PoolAllocator {
public:
    using value_type = T;

    explicit PoolAllocator(NodePool& pool) : pool_(&pool) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) : pool_(other.pool())
    {
    }

    T* allocate(size_t n)
    {
        static_assert(sizeof(T) <= NodePool::kSlotBytes, "a node must fit a slot");
        if (n != 1)
            throw std::bad_alloc();
        return static_cast<T*>(pool_->take());
    }
    void deallocate(T* p, size_t) { pool_->give(p); }

    NodePool* pool() const { return pool_; }
    template <class U>
    bool operator==(const PoolAllocator<U>& other) const
    {
        return pool_ == other.pool();
    }

private:
    NodePool* pool_;
};

} // namespace tarvik
