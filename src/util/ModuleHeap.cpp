#include "util/ModuleHeap.h"
#include "util/ModuleHeapGroup.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tarvik {
namespace moduleheap {
namespace {

constexpr std::size_t kRegion = std::size_t(2) << 20;
constexpr std::size_t kLine = 64;
// Past this a block takes too much of a region to share it well.
constexpr std::size_t kLargest = std::size_t(128) << 10;

std::size_t rounded(std::size_t size)
{
    return (size + kLine - 1) & ~(kLine - 1);
}

bool general(std::size_t size, std::size_t alignment)
{
#ifdef NODLET_SANITIZED
    (void)size;
    (void)alignment;
    return true;
#else
    return size == 0 || size > kLargest || alignment > kLine;
#endif
}

class Heap {
public:
    // alignment: a power of two up to a line; blocks of one size share it.
    void* take(std::size_t size, std::size_t alignment = kLine)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<void*>& kept = free_[size];
        if (!kept.empty()) {
            void* block = kept.back();
            kept.pop_back();
            return block;
        }
        char* at = aligned(next_, alignment);
        if ((!next_ || at + size > end_) && !newRegion())
            return nullptr;
        at = aligned(next_, alignment);
        next_ = at + size;
        return at;
    }

    void give(void* block, std::size_t size)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keep(block, size);
    }

    // A line for a group to pack, held once by the group.
    char* takePackedLine()
    {
        auto* line = static_cast<char*>(take(kLine));
        if (!line)
            return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            packed_[line] = 1;
        } catch (...) {
            keep(line, kLine);
            return nullptr;
        }
        return line;
    }
    // One more hold of a line takePackedLine handed out.
    void holdPacked(char* line)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++packed_.find(line)->second;
    }
    // Drops one hold of a packed line; false when `line` is not one.
    bool dropPacked(char* line)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto at = packed_.find(line);
        if (at == packed_.end())
            return false;
        if (--at->second == 0) {
            packed_.erase(at);
            keep(line, kLine);
        }
        return true;
    }

private:
    static char* aligned(char* p, std::size_t alignment)
    {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        return reinterpret_cast<char*>((at + alignment - 1) & ~(alignment - 1));
    }

    // A region aligned to its size, so the kernel can back it with one
    // huge page where it has them. It is offered for a huge page once it
    // is full, not while it fills: a fresh huge page is found and zeroed
    // by the thread that first touches it, compacting memory when none is
    // free, and a command that builds thousands of modules touches
    // hundreds of MiB at once on the GUI thread. Small pages come at once;
    // the kernel's background thread (khugepaged) then moves each full
    // region onto a huge page.
    bool newRegion()
    {
#ifdef MADV_HUGEPAGE
        if (end_)
            madvise(end_ - kRegion, kRegion, MADV_HUGEPAGE);
#endif
        void* raw = mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return false;
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kRegion - 1) & ~(kRegion - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        const std::uintptr_t tail = aligned + kRegion;
        if (start + 2 * kRegion > tail)
            munmap(reinterpret_cast<void*>(tail), start + 2 * kRegion - tail);
        next_ = reinterpret_cast<char*>(aligned);
        end_ = next_ + kRegion;
        return true;
    }

    // A block whose list cannot grow is left unused rather than lost to an
    // exception in a deallocation.
    void keep(void* block, std::size_t size) noexcept
    {
        try {
            free_[size].push_back(block);
        } catch (...) {
        }
    }

    std::mutex mutex_;
    std::unordered_map<std::size_t, std::vector<void*>> free_;
    // Packed lines: the blocks on each and its group's hold.
    std::unordered_map<char*, std::size_t> packed_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// Never destroyed: modules deleted during the program's exit still give
// their blocks back.
Heap& heap()
{
    static Heap* h = new Heap;
    return *h;
}

// The line before each block: what was taken, and from where.
struct Header {
    std::size_t bytes;      // the whole block, this line included
    std::size_t alignment;  // general heap: its alignment, the lead before the block; 0: a region
};
static_assert(sizeof(Header) <= kLine, "the header fits its line");

// What a block without a size line takes outside a line group (whole
// lines: small blocks of two modules on one line would be written by two
// worker threads); 0 for the general heap.
std::size_t sizedBytes(std::size_t size)
{
    if (general(size > kLargest ? size : rounded(size), 0))
        return 0;
    return rounded(size);
}

// Blocks a group packs: small enough that two or more share a line.
constexpr std::size_t kPackedLargest = 48;
constexpr std::size_t kPackedStep = 16;

thread_local LineGroup* currentGroup = nullptr;

} // namespace

void* allocate(std::size_t size, std::size_t alignment)
{
    // A stricter alignment than a line takes a lead of that alignment's
    // size before the block, the header in its last line.
    const std::size_t lead = alignment > kLine ? alignment : kLine;
    if (size > SIZE_MAX - 2 * lead)
        throw std::bad_alloc();
    const std::size_t bytes = rounded(size + lead);
    void* raw = nullptr;
    std::size_t from = 0;
    if (general(bytes, alignment)) {
        from = lead;
        raw = ::operator new(bytes, std::align_val_t(from));
    } else if (!(raw = heap().take(bytes))) {
        throw std::bad_alloc();
    }
    auto* block = static_cast<char*>(raw) + lead;
    auto* header = reinterpret_cast<Header*>(block - kLine);
    header->bytes = bytes;
    header->alignment = from;
    return block;
}

void release(void* block) noexcept
{
    if (!block)
        return;
    const auto* header = reinterpret_cast<const Header*>(static_cast<char*>(block) - kLine);
    const std::size_t bytes = header->bytes;
    const std::size_t from = header->alignment;
    if (from) {
        ::operator delete(static_cast<char*>(block) - from, std::align_val_t(from));
        return;
    }
    heap().give(static_cast<char*>(block) - kLine, bytes);
}

LineGroup::LineGroup() noexcept : outer_(currentGroup)
{
#ifndef NODLET_SANITIZED
    currentGroup = this;
#endif
}

LineGroup::~LineGroup()
{
#ifndef NODLET_SANITIZED
    currentGroup = outer_;
    if (line_)
        heap().dropPacked(line_);
#endif
}

LineGroup* LineGroup::current() noexcept
{
    return currentGroup;
}

void* LineGroup::take(std::size_t bytes)
{
    if (!line_ || used_ + bytes > kLine) {
        char* line = heap().takePackedLine();
        if (!line)
            return nullptr;
        if (line_)
            heap().dropPacked(line_);
        line_ = line;
        used_ = 0;
    }
    heap().holdPacked(line_);
    void* block = line_ + used_;
    used_ += bytes;
    return block;
}

void* allocateSized(std::size_t size)
{
    const std::size_t bytes = sizedBytes(size);
    if (!bytes)
        return ::operator new(size);
    if (LineGroup* group = LineGroup::current(); group && size <= kPackedLargest) {
        void* block = group->take((size + kPackedStep - 1) & ~(kPackedStep - 1));
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    void* block = heap().take(bytes, kLine);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void releaseSized(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    const std::size_t bytes = sizedBytes(size);
    if (!bytes) {
        ::operator delete(block);
        return;
    }
    const auto line = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(kLine - 1);
    if (size <= kPackedLargest && heap().dropPacked(reinterpret_cast<char*>(line)))
        return;
    heap().give(block, bytes);
}

void setUpGeneralHeap() noexcept
{
#if defined(__GLIBC__) && !defined(NODLET_SANITIZED)
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace moduleheap
} // namespace tarvik
