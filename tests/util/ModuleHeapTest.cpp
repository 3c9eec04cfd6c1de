#include "util/ModuleHeap.h"
#include "util/ModuleHeapGroup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <set>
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

std::uintptr_t lineOf(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) / 64;
}

// Small blocks taken inside a line group (one module's lane arrays) share
// lines with the group's own blocks only, never with another group's or
// with blocks taken outside a group, stay intact while their neighbours
// come and go, and a packed line is whole again once its blocks and its
// group are gone.
TEST(ModuleHeap, ALineGroupPacksItsSmallBlocksOnLinesOfItsOwn)
{
    const std::size_t sizes[] = {24, 8, 16, 48, 1, 32, 64, 24, 200, 8};
    std::vector<std::vector<Held>> groups(3);
    std::vector<Held> outside;
    unsigned char mark = 1;
    auto take = [&mark](std::vector<Held>& into, std::size_t size) {
        auto* p = static_cast<unsigned char*>(moduleheap::allocateSized(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
        std::memset(p, mark, size);
        into.push_back({p, size, 0, mark});
        mark = static_cast<unsigned char>(mark % 250 + 1);
    };
    for (std::vector<Held>& group : groups) {
        moduleheap::LineGroup lines;
        for (std::size_t size : sizes)
            take(group, size);
        {
            moduleheap::LineGroup inner;
            take(outside, 8);  // a nested group's block: its own line
        }
        take(group, 16);
    }
    take(outside, 8);
    take(outside, 24);

    std::vector<std::set<std::uintptr_t>> lines(groups.size() + outside.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const Held& h : groups[g])
            for (std::uintptr_t l = lineOf(h.block); l <= lineOf(h.block + h.size - 1); ++l)
                lines[g].insert(l);
    for (std::size_t k = 0; k < outside.size(); ++k)
        lines[groups.size() + k].insert(lineOf(outside[k].block));
#ifndef NODLET_SANITIZED
    // (The general heap of a sanitizer build packs small blocks as it likes.)
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j)
            for (std::uintptr_t l : lines[i])
                EXPECT_EQ(lines[j].count(l), 0u) << "sets " << i << " and " << j << " share a line";
    // The 9 blocks of up to 48 bytes of a group (224 bytes, each rounded to
    // 16) fill 4 lines, not 9.
    std::set<std::uintptr_t> small;
    for (const Held& h : groups[0])
        if (h.size <= 48)
            small.insert(lineOf(h.block));
    EXPECT_EQ(small.size(), 4u);
#endif

    // Half of the first group goes back and is taken again outside a group.
    std::vector<Held> again;
    for (std::size_t i = 0; i < groups[0].size(); i += 2)
        moduleheap::releaseSized(groups[0][i].block, groups[0][i].size);
    for (std::size_t i = 0; i < groups[0].size(); i += 2)
        take(again, groups[0][i].size);
#ifndef NODLET_SANITIZED
    for (std::size_t i = 1; i < groups[0].size(); i += 2)
        for (const Held& h : again)
            EXPECT_NE(lineOf(h.block), lineOf(groups[0][i].block)) << h.size;
#endif
    for (const auto& held : {groups[1], groups[2], outside, again})
        for (const Held& h : held)
            ASSERT_TRUE(intact(h)) << h.size;
    for (std::size_t i = 1; i < groups[0].size(); i += 2)
        ASSERT_TRUE(intact(groups[0][i])) << groups[0][i].size;

    // A group's lines go back whole: after the last group's blocks, a
    // line-sized block outside a group takes one of its lines.
    for (std::size_t i = 1; i < groups[0].size(); i += 2)
        moduleheap::releaseSized(groups[0][i].block, groups[0][i].size);
    for (const auto& held : {groups[1], outside, again, groups[2]})
        for (const Held& h : held)
            moduleheap::releaseSized(h.block, h.size);
    void* line = moduleheap::allocateSized(64);
#ifndef NODLET_SANITIZED
    bool reused = false;
    for (std::uintptr_t l : lines[2])
        reused = reused || lineOf(line) == l;
    EXPECT_TRUE(reused);
#endif
    moduleheap::releaseSized(line, 64);
}

// The kernel's flags of the mapping that holds the address ("VmFlags" of
// /proc/self/smaps); empty when none holds it.
std::string mappingFlags(const void* at)
{
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
            inside = from <= address && address < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8) + " ";
    }
    return std::string();
}

// A region is offered for a huge page once it is full, not while the
// first touches of its blocks fault its pages in (where the kernel may
// compact memory for a huge page on the thread that touches it).
TEST(ModuleHeap, ARegionIsOfferedForAHugePageOnceItIsFull)
{
#ifdef NODLET_SANITIZED
    GTEST_SKIP() << "a sanitizer build keeps every block on the general heap";
#else
    void* first = moduleheap::allocate(3000);
    std::memset(first, 1, 3000);
    const std::string filling = mappingFlags(first);
    ASSERT_FALSE(filling.empty());
    EXPECT_EQ(filling.find(" hg "), std::string::npos) << filling;
    // 2.5 MiB more: the heap has gone on to another region.
    std::vector<void*> more;
    for (int i = 0; i < 40; ++i)
        more.push_back(moduleheap::allocate(64 << 10));
    EXPECT_NE(mappingFlags(first).find(" hg "), std::string::npos) << mappingFlags(first);
    for (void* block : more)
        moduleheap::release(block);
    moduleheap::release(first);
#endif
}

} // namespace
} // namespace tarvik
