#pragma once
#include <cstdint>

namespace tarvik {

// Sets flush-to-zero and denormals-are-zero (MXCSR bits 0x8040) for the
// calling thread while alive and restores the saved control word when
// destroyed. Does nothing when the processor has no SSE2 (the process-wide
// flag) or the build has no MXCSR. The control word is per thread: every
// processing thread sets it for each pass.
//
// Threads: the thread that built it; real-time safe.
class FlushDenormals {
public:
    static constexpr uint32_t kBits = 0x8040;

    FlushDenormals();
    ~FlushDenormals();
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

    // The calling thread's control word (0 without an MXCSR).
    static uint32_t currentControlWord();

private:
    uint32_t saved_ = 0;
    bool active_ = false;
};

} // namespace tarvik
