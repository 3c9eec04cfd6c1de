#pragma once
#include <cstdint>

namespace tarvik::test {

// Counts heap allocations and frees made through operator new/delete (every
// form: plain, array, nothrow, aligned, sized) on the calling thread while a
// guard is active. The module bench holds one around process() and
// processSample(), so a test can assert that processing never touches the
// heap. Replacing the global operators is why this lives in its own file;
// outside a guard they only forward to malloc/free.
class AllocationGuard {
public:
    AllocationGuard();
    ~AllocationGuard();
    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

    // Totals over every guard so far on any thread.
    static uint64_t allocations();
    static uint64_t frees();

private:
    bool wasActive_;
};

} // namespace tarvik::test
