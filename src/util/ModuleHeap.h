#pragma once
#include <cstddef>
#include <new>

namespace tarvik {

// Where modules and their run states live: side by side in 2 MiB regions
// the kernel is asked to back with huge pages, so a block walk over
// thousands of modules touches a few address translations instead of one
// page per module. Freed blocks are kept by size and handed out again; the
// regions stay with the process. Blocks are 64-byte aligned; larger blocks
// and stricter alignments come from the general heap, and so does
// everything in a build with a sanitizer (which must see every block).
//
// Threads: any thread that creates or deletes modules (never a real-time
// one); one mutex.
namespace moduleheap {

void* allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t));
void release(void* block, std::size_t size, std::size_t alignment = alignof(std::max_align_t)) noexcept;

} // namespace moduleheap

// The allocation functions of a class kept in the module heap.
#define NODLET_IN_MODULE_HEAP                                                                 \
    static void* operator new(std::size_t size) { return ::tarvik::moduleheap::allocate(size); } \
    static void* operator new(std::size_t size, std::align_val_t a)                           \
    {                                                                                         \
        return ::tarvik::moduleheap::allocate(size, static_cast<std::size_t>(a));             \
    }                                                                                         \
    static void operator delete(void* p, std::size_t size) noexcept                           \
    {                                                                                         \
        ::tarvik::moduleheap::release(p, size);                                               \
    }                                                                                         \
    static void operator delete(void* p, std::size_t size, std::align_val_t a) noexcept       \
    {                                                                                         \
        ::tarvik::moduleheap::release(p, size, static_cast<std::size_t>(a));                  \
    }

} // namespace tarvik
