/*
 * Replaces the global allocation operators and, outside sanitizer builds, the C library's
 * allocation and file-opening functions with versions that count and then forward. A thread-local
 * flag, switched by the scoped guard objects, decides whether a call on this thread is counted,
 * while the totals are shared atomics that the static getters read. The operators do not count for
 * themselves: they go through malloc, posix_memalign and free, so one new adds one to the total.
 * In a sanitizer build the same counting functions are driven by hooks installed during static
 * initialisation.
 */
#include "support/AllocationGuard.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>

#include "support/GuardSanitized.h"

#ifdef NODLET_GUARD_SANITIZED
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC's sanitizer runtimes have the hooks but ship no header for them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif
#endif

namespace tarvik::test {
namespace {

// Initial-exec: reading the flag inside malloc must not allocate.
__attribute__((tls_model("initial-exec"))) thread_local bool guardActive = false;
// Constant-initialised, so allocations made by other static initialisers can already use these
// counters. Relaxed order is enough because each is a plain tally that guards no other data; a
// reader that needs another thread's last counts must first synchronise with it, for instance by
// joining it.
std::atomic<uint64_t> allocationCount{0};
std::atomic<uint64_t> freeCount{0};
std::atomic<uint64_t> waitCount{0};
std::atomic<uint64_t> fileOpenCount{0};
std::atomic<uint64_t> largestRequest{0};

// Raises the shared maximum without a lock, since this runs inside malloc.
void noteSize(uint64_t size)
{
    uint64_t seen = largestRequest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the test runs again on the newer maximum. With size 100
    // and seen 64, if another thread stores 128 first, the exchange fails, seen becomes 128 and
    // the loop ends, leaving 128 in place.
    while (size > seen && !largestRequest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void countAllocation(uint64_t size)
{
    // Noted before the flag is tested, because the largest request covers unguarded code too.
    noteSize(size);
    if (guardActive)
        allocationCount.fetch_add(1, std::memory_order_relaxed);
}

// Bytes a calloc asks for. A product that does not fit size_t gives UINT64_MAX instead of the
// small wrapped value, so an absurd request still shows up as the largest.
uint64_t product(size_t count, size_t n)
{
    size_t total = 0;
    return __builtin_mul_overflow(count, n, &total) ? UINT64_MAX : total;
}

void countFree(const volatile void* p)
{
    // Freeing null releases nothing, so it is not counted.
    if (p && guardActive)
        freeCount.fetch_add(1, std::memory_order_relaxed);
}

#ifndef NODLET_GUARD_SANITIZED
void countWait()
{
    if (guardActive)
        waitCount.fetch_add(1, std::memory_order_relaxed);
}

void countFileOpen()
{
    if (guardActive)
        fileOpenCount.fetch_add(1, std::memory_order_relaxed);
}
#endif

// operator new forwards to malloc, where the allocation is counted.
void* allocate(std::size_t size, std::size_t alignment, bool nothrow)
{
    // malloc(0) may return null, which would be taken for a failure below, whereas operator new
    // must return a distinct non-null pointer for size 0.
    if (size == 0)
        size = 1;
    void* p = nullptr;
    // The operators without an alignment argument pass 0 and so take this branch. Where
    // max_align_t is aligned to 16, a request for 16 also goes to malloc and one for 64 goes to
    // posix_memalign.
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else if (posix_memalign(&p, alignment, size) != 0) {
        // A failed posix_memalign need not leave p null, and the check below relies on null.
        p = nullptr;
    }
    if (!p && !nothrow)
        throw std::bad_alloc();
    return p;
}

// Serves both branches of allocate, since free accepts memory from malloc and from posix_memalign
// alike.
void release(void* p)
{
    std::free(p);
}

#ifdef NODLET_GUARD_SANITIZED
void mallocHook(const volatile void*, std::size_t size)
{
    countAllocation(size);
}

void freeHook(const volatile void* p)
{
    countFree(p);
}

// Nothing needs to read the value: its initialiser is there to install the hooks, so allocations
// made before it runs are not counted.
[[maybe_unused]] const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook) != 0;
#endif

} // namespace

// Keeps the previous state so that guards nest: an inner guard saves true and puts true back, and
// the outer one goes on counting. The flag belongs to the thread, so a guard must end on the
// thread that began it, in reverse order of construction.
AllocationGuard::AllocationGuard() : wasActive_(guardActive)
{
    guardActive = true;
}

AllocationGuard::~AllocationGuard()
{
    guardActive = wasActive_;
}

// Works as the guard does with the opposite value; used with no guard active, it saves false and
// changes nothing.
AllocationGuard::Outside::Outside() : wasActive_(guardActive)
{
    guardActive = false;
}

AllocationGuard::Outside::~Outside()
{
    guardActive = wasActive_;
}

// The total is never set back, so a test compares readings taken before and after the code it
// checks.
uint64_t AllocationGuard::allocations()
{
    return allocationCount.load(std::memory_order_relaxed);
}

uint64_t AllocationGuard::frees()
{
    return freeCount.load(std::memory_order_relaxed);
}

uint64_t AllocationGuard::waits()
{
    return waitCount.load(std::memory_order_relaxed);
}

uint64_t AllocationGuard::fileOpens()
{
    return fileOpenCount.load(std::memory_order_relaxed);
}

uint64_t AllocationGuard::largestRequest()
{
    // Qualified because the plain name would find this member function instead of the counter.
    return tarvik::test::largestRequest.load(std::memory_order_relaxed);
}

void AllocationGuard::resetLargestRequest()
{
    tarvik::test::largestRequest.store(0, std::memory_order_relaxed);
}

#ifndef NODLET_GUARD_SANITIZED
// Defined beside the counting of waits, so that a binary linking this file
// links that one too (from the static library it would be left out).
extern "C" const bool nodlet_waits_counted;
#endif

bool AllocationGuard::countsWaitsAndFiles()
{
#ifdef NODLET_GUARD_SANITIZED
    return false;
#else
    return nodlet_waits_counted;
#endif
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
// Size and alignment are dropped in every form below, as free needs neither.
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

#ifndef NODLET_GUARD_SANITIZED
// The C library's own allocator under its exported second names: these
// replacements count and forward to it, as the C library allows.
extern "C" {
// Forwarding to these names avoids calling the replacements below again, which would recurse
// without end.
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);

void* malloc(size_t n) noexcept
{
    // Counted before forwarding, so a request that fails is counted as well.
    tarvik::test::countAllocation(n);
    return __libc_malloc(n);
}

void free(void* p) noexcept
{
    tarvik::test::countFree(p);
    __libc_free(p);
}

void* calloc(size_t count, size_t n) noexcept
{
    tarvik::test::countAllocation(tarvik::test::product(count, n));
    return __libc_calloc(count, n);
}

void* realloc(void* p, size_t n) noexcept
{
    // One allocation of the new size, whether or not the block moves; nothing is added to the
    // frees.
    tarvik::test::countAllocation(n);
    return __libc_realloc(p, n);
}

void* memalign(size_t alignment, size_t n) noexcept
{
    tarvik::test::countAllocation(n);
    return __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) noexcept
{
    tarvik::test::countAllocation(n);
    return __libc_memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) noexcept
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 24 & 23 is 16, so
    // 24 is refused. Zero fails the size test. A refused call is not counted and leaves the out
    // pointer untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    tarvik::test::countAllocation(n);
    void* p = __libc_memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t n) noexcept
{
    tarvik::test::countAllocation(n);
    return __libc_valloc(n);
}

void* pvalloc(size_t n) noexcept
{
    // Records the size asked for, before rounding to whole pages: with 4096-byte pages, 5000 is
    // noted as 5000 although 8192 bytes are handed out.
    tarvik::test::countAllocation(n);
    return __libc_pvalloc(n);
}
}

namespace {

// The next definition of name (the C library's), looked up once.
template <typename F>
F realFunction(F& cache, const char* name)
{
    // RTLD_NEXT searches the objects after this one, so it does not find the replacement that is
    // asking. Each wrapper passes its own static pointer, which keeps the caches apart.
    if (!cache)
        cache = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    return cache;
}

} // namespace

// The waits are counted in WaitCounting.c (see there why in C).
extern "C" {
// Gives the C file a name it can link to, since countWait has internal linkage here.
void nodlet_count_wait(void)
{
    tarvik::test::countWait();
}

// The mode is read only when the flags create a file, as open(2) does.
#define NODLET_OPEN_MODE(flags)                                                                                \
    mode_t mode = 0;                                                                                           \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                                     \
        va_list args;                                                                                          \
        va_start(args, flags);                                                                                 \
        mode = static_cast<mode_t>(va_arg(args, int));                                                         \
        va_end(args);                                                                                          \
    }

int open(const char* path, int flags, ...)
{
    static int (*real)(const char*, int, ...) = nullptr;
    // Declares mode, which stays 0 unless the flags make the macro read the extra argument.
    NODLET_OPEN_MODE(flags)
    tarvik::test::countFileOpen();
    // The mode is passed on in every case; the real function ignores it when no file is created.
    return realFunction(real, "open")(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    static int (*real)(const char*, int, ...) = nullptr;
    NODLET_OPEN_MODE(flags)
    tarvik::test::countFileOpen();
    return realFunction(real, "open64")(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    static int (*real)(int, const char*, int, ...) = nullptr;
    NODLET_OPEN_MODE(flags)
    tarvik::test::countFileOpen();
    return realFunction(real, "openat")(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...)
{
    static int (*real)(int, const char*, int, ...) = nullptr;
    NODLET_OPEN_MODE(flags)
    tarvik::test::countFileOpen();
    return realFunction(real, "openat64")(dir, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    static int (*real)(const char*, mode_t) = nullptr;
    // Counts the attempt, so an open that fails counts too.
    tarvik::test::countFileOpen();
    return realFunction(real, "creat")(path, mode);
}

FILE* fopen(const char* path, const char* mode)
{
    static FILE* (*real)(const char*, const char*) = nullptr;
    tarvik::test::countFileOpen();
    return realFunction(real, "fopen")(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    static FILE* (*real)(const char*, const char*) = nullptr;
    tarvik::test::countFileOpen();
    return realFunction(real, "fopen64")(path, mode);
}
}
#undef NODLET_OPEN_MODE
#endif
