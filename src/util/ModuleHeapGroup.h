#pragma once
#include <cstddef>

namespace tarvik {
namespace moduleheap {

// While one is alive on a thread, the small blocks that thread takes
// without a size line (allocateSized, up to 48 bytes: a module's lane
// arrays of a few lanes) are packed, 16-byte aligned, onto lines that
// hold only this group's blocks: one module's arrays share lines, two
// modules' never do (two worker threads would write them). A packed line
// goes back to the heap when its last block and its group are gone.
// Nests; GUI thread only, as the heap. Nothing in a build with a sanitizer.
class LineGroup {
public:
    LineGroup() noexcept;
    ~LineGroup();
    LineGroup(const LineGroup&) = delete;
    LineGroup& operator=(const LineGroup&) = delete;

    // The group packing on this thread, or null.
    static LineGroup* current() noexcept;
    // A block of `bytes` (a multiple of 16, at most 48) on the group's
    // line; null when the heap has no line left.
    void* take(std::size_t bytes);

private:
    LineGroup* outer_;
    char* line_ = nullptr;  // the line being packed, held by the group
    std::size_t used_ = 0;
};

} // namespace moduleheap
} // namespace tarvik
