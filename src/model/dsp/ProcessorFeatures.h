#pragma once

namespace tarvik {

// Process-wide processor feature flags. Start-up fills them once (detect()
// or set()) before any DSP settings record is built; afterwards every thread
// reads them without a lock. All false until then.
struct ProcessorFeatures {
    bool hasMMX = false;
    bool hasSSE = false;
    bool hasSSE2 = false;
    bool hasSSE3 = false;
    bool hasAVX = false;

    bool operator==(const ProcessorFeatures&) const = default;

    // The current process-wide flags. Any thread.
    static const ProcessorFeatures& current();
    // Replaces the process-wide flags. Start-up (GUI thread) and tests only.
    static void set(const ProcessorFeatures& features);
    // Asks the processor. Any thread; does not change current().
    static ProcessorFeatures detect();
};

} // namespace tarvik
