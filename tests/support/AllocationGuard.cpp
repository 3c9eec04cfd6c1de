#include "support/AllocationGuard.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace tarvik::test {
namespace {

thread_local bool guardActive = false;
std::atomic<uint64_t> allocationCount{0};
std::atomic<uint64_t> freeCount{0};

void* allocate(std::size_t size, std::size_t alignment, bool nothrow)
{
    if (guardActive)
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (posix_memalign(&p, alignment, size) != 0) {
        p = nullptr;
    }
    if (!p && !nothrow)
        throw std::bad_alloc();
    return p;
}

void release(void* p)
{
    if (!p)
        return;
    if (guardActive)
        freeCount.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

} // namespace

AllocationGuard::AllocationGuard() : wasActive_(guardActive)
{
    guardActive = true;
}

AllocationGuard::~AllocationGuard()
{
    guardActive = wasActive_;
}

uint64_t AllocationGuard::allocations()
{
    return allocationCount.load(std::memory_order_relaxed);
}

uint64_t AllocationGuard::frees()
{
    return freeCount.load(std::memory_order_relaxed);
}

} // namespace tarvik::test

// The replacements pair malloc with free, which the compiler cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

using tarvik::test::allocate;
using tarvik::test::release;

void* operator new(std::size_t n) { return allocate(n, 0, false); }
void* operator new[](std::size_t n) { return allocate(n, 0, false); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, 0, true); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, 0, true); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a), false); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, static_cast<std::size_t>(a), false); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, static_cast<std::size_t>(a), true);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
