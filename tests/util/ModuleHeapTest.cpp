#include "util/ModuleHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace tarvik {
namespace {

struct Held {
    unsigned char* block;
    std::size_t size;
    std::size_t alignment;
    unsigned char mark;
};

bool intact(const Held& h)
{
    for (std::size_t k = 0; k < h.size; ++k)
        if (h.block[k] != h.mark)
            return false;
    return true;
}

// Blocks of every size a module or run state has (and the ones past what
// the shared regions take) never overlap, keep the alignment asked for,
// survive the release and reuse of their neighbours, and go back without
// their size being named.
TEST(ModuleHeap, BlocksStayApartAlignedAndIntactThroughReuse)
{
    const std::size_t sizes[] = {1, 48, 64, 65, 200, 1000, 4096, 5000, 70000, 131072, 131073, 400000};
    const std::size_t alignments[] = {alignof(std::max_align_t), 64, 128};
    std::vector<Held> held;
    unsigned char mark = 1;
    auto take = [&](std::size_t size, std::size_t alignment) {
        auto* p = static_cast<unsigned char*>(moduleheap::allocate(size, alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u) << size << " at " << alignment;
        std::memset(p, mark, size);
        held.push_back({p, size, alignment, mark});
        mark = static_cast<unsigned char>(mark % 250 + 1);
    };
    for (int round = 0; round < 4; ++round)
        for (std::size_t size : sizes)
            for (std::size_t alignment : alignments)
                take(size, alignment);
    for (const Held& h : held)
        ASSERT_TRUE(intact(h)) << h.size;

    // Every other block goes back and is taken again, at its own size.
    std::vector<Held> kept;
    std::vector<Held> released;
    for (std::size_t i = 0; i < held.size(); ++i)
        (i % 2 ? released : kept).push_back(held[i]);
    for (const Held& h : released)
        moduleheap::release(h.block);
    held.clear();
    for (const Held& h : released)
        take(h.size, h.alignment);
    for (const Held& h : kept)
        ASSERT_TRUE(intact(h)) << h.size;
    for (const Held& h : held)
        ASSERT_TRUE(intact(h)) << h.size;
    for (const Held& h : kept)
        moduleheap::release(h.block);
    for (const Held& h : held)
        moduleheap::release(h.block);
}

struct Plain {
    NODLET_IN_MODULE_HEAP
    explicit Plain(bool fail)
    {
        if (fail)
            throw std::runtime_error("refused");
    }
    char body[1000];
};

struct alignas(64) Lined {
    NODLET_IN_MODULE_HEAP
    explicit Lined(bool fail)
    {
        if (fail)
            throw std::runtime_error("refused");
    }
    char body[1000];
};

template <class T>
void throwingConstructorGivesBack()
{
    T* made = new T(false);
    void* freed = made;
    delete made;
    EXPECT_THROW(new T(true), std::runtime_error);
    T* next = new T(false);
#ifndef NODLET_SANITIZED
    // The block the throwing constructor took is free again: the next
    // object of the size gets it.
    EXPECT_EQ(static_cast<void*>(next), freed);
#endif
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next) % alignof(T), 0u);
    delete next;
}

// A constructor that throws (a module refused at creation) gives its block
// back, for classes of ordinary and of line alignment.
TEST(ModuleHeap, AConstructorThatThrowsGivesItsBlockBack)
{
    throwingConstructorGivesBack<Plain>();
    throwingConstructorGivesBack<Lined>();
}

// Containers on the module heap (a module's lane arrays, each lane an
// event list of its own) keep their elements through growth, copies, moves
// and swaps, give their blocks back, and refuse a count whose bytes do not
// fit a size instead of taking a wrapped-around small block.
TEST(ModuleHeap, ContainersKeepTheirElementsAndRefuseOverlargeCounts)
{
    using Lanes = std::vector<std::vector<int>, ModuleHeapAllocator<std::vector<int>>>;
    Lanes lanes;
    for (int i = 0; i < 300; ++i)
        lanes.push_back(std::vector<int>(static_cast<std::size_t>(i % 7), i));
    Lanes copy = lanes;
    Lanes moved = std::move(lanes);
    Lanes other(3, std::vector<int>{-1});
    other.swap(copy);
    ASSERT_EQ(moved.size(), 300u);
    ASSERT_EQ(other.size(), 300u);
    ASSERT_EQ(copy.size(), 3u);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(moved[static_cast<std::size_t>(i)], std::vector<int>(static_cast<std::size_t>(i % 7), i)) << i;
        EXPECT_EQ(other[static_cast<std::size_t>(i)], moved[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(copy[2], std::vector<int>{-1});

    std::vector<double*, ModuleHeapAllocator<double*>> pointers(5, nullptr);
    [[maybe_unused]] const void* first = pointers.data();
    pointers = {};
    pointers.shrink_to_fit();
    pointers.assign(5, nullptr);
#ifndef NODLET_SANITIZED
    EXPECT_EQ(static_cast<const void*>(pointers.data()), first);
#endif

    // Blocks without a size line: apart, intact and taken again at their size.
    std::vector<Held> sized;
    unsigned char mark = 1;
    for (std::size_t size : {1, 8, 16, 17, 32, 33, 64, 65, 200, 131072, 131073}) {
        auto* p = static_cast<unsigned char*>(moduleheap::allocateSized(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
        std::memset(p, mark, size);
        sized.push_back({p, size, 0, mark++});
    }
    for (const Held& h : sized) {
        ASSERT_TRUE(intact(h)) << h.size;
        moduleheap::releaseSized(h.block, h.size);
        void* again = moduleheap::allocateSized(h.size);
#ifndef NODLET_SANITIZED
        if (h.size <= 131072) {
            EXPECT_EQ(again, static_cast<void*>(h.block)) << h.size;
        }
#endif
        moduleheap::releaseSized(again, h.size);
    }

    ModuleHeapAllocator<std::vector<int>> allocator;
    EXPECT_THROW(allocator.allocate(std::size_t(-1) / sizeof(std::vector<int>) + 1), std::bad_alloc);
}

} // namespace
} // namespace tarvik
