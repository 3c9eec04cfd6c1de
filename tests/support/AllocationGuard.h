#pragma once
#include <cstdint>

namespace tarvik::test {

// Counts, on the calling thread while a guard is active, what processing must
// never do:
// - heap allocations and frees: operator new/delete in every form and the
//   malloc family (malloc, calloc, realloc, memalign, posix_memalign,
//   aligned_alloc, valloc, pvalloc, free), so containers, strdup and C
//   libraries are seen too;
// - calls that may wait: locking a mutex or a read-write lock, waiting on a
//   condition or a semaphore (try-locks are fine and not counted);
// - opening a file (open, openat, creat, fopen and their 64-bit forms).
// Logging is seen as well: a log line takes the log's lock.
//
// The module bench holds one around process() and processSample(), so a test
// can assert that processing never does any of these. Replacing the global
// functions is why this lives in its own file; outside a guard they only
// forward. Under a sanitizer, which owns the allocator, allocations and frees
// are counted through the sanitizer's allocator hooks, and waits and file
// opens are not counted (their interceptors stay in place).
class AllocationGuard {
public:
    AllocationGuard();
    ~AllocationGuard();
    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

    // Totals over every guard so far on any thread.
    static uint64_t allocations();
    static uint64_t frees();
    static uint64_t waits();
    static uint64_t fileOpens();
    // The largest single heap request on any thread, guarded or not, since
    // the last reset (under a sanitizer: the largest one granted).
    static uint64_t largestRequest();
    static void resetLargestRequest();
    // False where waits and file opens cannot be counted (sanitizer builds).
    static bool countsWaitsAndFiles();

    // Stops counting for its scope on the calling thread: for the test
    // doubles that stand in for lock-free parts of the program (the fake
    // context's event list stands in for the instance's event ring).
    class Outside {
    public:
        Outside();
        ~Outside();
        Outside(const Outside&) = delete;
        Outside& operator=(const Outside&) = delete;

    private:
        bool wasActive_;
    };

private:
    bool wasActive_;
};

} // namespace tarvik::test
