#include "util/ModuleHeap.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NODLET_MODULE_HEAP_GENERAL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define NODLET_MODULE_HEAP_GENERAL 1
#endif
#endif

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
#ifdef NODLET_MODULE_HEAP_GENERAL
    (void)size;
    (void)alignment;
    return true;
#else
    return size == 0 || size > kLargest || alignment > kLine;
#endif
}

class Heap {
public:
    void* take(std::size_t size)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<void*>& kept = free_[size];
        if (!kept.empty()) {
            void* block = kept.back();
            kept.pop_back();
            return block;
        }
        if (next_ + size > end_ && !newRegion())
            return nullptr;
        void* block = next_;
        next_ += size;
        return block;
    }

    void give(void* block, std::size_t size)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A block whose list cannot grow is left unused rather than lost to
        // an exception in a deallocation.
        try {
            free_[size].push_back(block);
        } catch (...) {
        }
    }

private:
    // A region aligned to its size, so the kernel can back it with one
    // huge page where it has them.
    bool newRegion()
    {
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
#ifdef MADV_HUGEPAGE
        madvise(reinterpret_cast<void*>(aligned), kRegion, MADV_HUGEPAGE);
#endif
        next_ = reinterpret_cast<char*>(aligned);
        end_ = next_ + kRegion;
        return true;
    }

    std::mutex mutex_;
    std::unordered_map<std::size_t, std::vector<void*>> free_;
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

} // namespace

void* allocate(std::size_t size, std::size_t alignment)
{
    if (general(size, alignment))
        return ::operator new(size, std::align_val_t(alignment < alignof(std::max_align_t) ? alignof(std::max_align_t) : alignment));
    if (void* block = heap().take(rounded(size)))
        return block;
    throw std::bad_alloc();
}

void release(void* block, std::size_t size, std::size_t alignment) noexcept
{
    if (!block)
        return;
    if (general(size, alignment)) {
        ::operator delete(block, std::align_val_t(alignment < alignof(std::max_align_t) ? alignof(std::max_align_t) : alignment));
        return;
    }
    heap().give(block, rounded(size));
}

} // namespace moduleheap
} // namespace tarvik
