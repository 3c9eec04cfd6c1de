#pragma once
#include <cstddef>
#include <memory>
#include <new>

// A build with a sanitizer keeps every module on the general heap, which
// the sanitizer must see block by block.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NODLET_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define NODLET_SANITIZED 1
#endif
#endif

namespace tarvik {

// Where modules and their run states live: side by side in 2 MiB regions
// the kernel is asked to back with huge pages, so a block walk over
// thousands of modules touches a few address translations instead of one
// page per module. Each block of allocate() starts with a line that
// records its size, so a block goes back without the caller naming it (as
// a constructor that throws gives its memory back); allocateSized() blocks
// have no such line. Freed blocks are kept by size and handed out again;
// the regions stay with the process. allocate() blocks are 64-byte
// aligned; larger blocks and stricter alignments come from the general
// heap, and so does everything in a build with a sanitizer.
//
// Threads: any thread that creates or deletes modules (never a real-time
// one); one mutex.
namespace moduleheap {

void* allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t));
void release(void* block) noexcept;

// Blocks without the size line, for callers that give the size back (a
// container's storage): whole lines, aligned to a line, so no two
// modules' arrays share one (two worker threads would write it).
void* allocateSized(std::size_t size);
void releaseSized(void* block, std::size_t size) noexcept;

// Sets up the general heap for a program that builds and deletes thousands
// of modules at once: small freed blocks are merged with their neighbours
// as they are freed rather than kept aside in fast lists and merged in
// bulk later (those bulk passes over a large heap cost each freed block
// more the larger the heap is). Called once at the start of main, before
// any other thread runs.
void setUpGeneralHeap() noexcept;

} // namespace moduleheap

// A container allocator that keeps the elements in the module heap, so a
// module's small arrays sit in its regions instead of on the general heap
// (on the general heap, element for element, in a build with a sanitizer).
// Same thread rules as the heap: never allocate through it on a real-time
// thread.
template <typename T>
struct ModuleHeapAllocator {
    using value_type = T;

    ModuleHeapAllocator() noexcept = default;
    template <typename U>
    ModuleHeapAllocator(const ModuleHeapAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
#ifdef NODLET_SANITIZED
        return std::allocator<T>().allocate(n);
#else
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        static_assert(alignof(T) <= alignof(std::max_align_t), "fundamental alignments only");
        return static_cast<T*>(moduleheap::allocateSized(n * sizeof(T)));
#endif
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
#ifdef NODLET_SANITIZED
        std::allocator<T>().deallocate(p, n);
#else
        moduleheap::releaseSized(p, n * sizeof(T));
#endif
    }

    template <typename U>
    bool operator==(const ModuleHeapAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const ModuleHeapAllocator<U>&) const noexcept
    {
        return false;
    }
};

// The allocation functions of a class kept in the module heap.
#ifdef NODLET_SANITIZED
#define NODLET_IN_MODULE_HEAP
#else
#define NODLET_IN_MODULE_HEAP                                                                    \
    static void* operator new(std::size_t size) { return ::tarvik::moduleheap::allocate(size); } \
    static void* operator new(std::size_t size, std::align_val_t a)                              \
    {                                                                                            \
        return ::tarvik::moduleheap::allocate(size, static_cast<std::size_t>(a));                \
    }                                                                                            \
    static void operator delete(void* p) noexcept { ::tarvik::moduleheap::release(p); }          \
    static void operator delete(void* p, std::align_val_t) noexcept { ::tarvik::moduleheap::release(p); }
#endif

} // namespace tarvik
