/*
 * Keeps one process-wide record of the flags: set() overwrites it whole and current() returns a
 * reference to it, so a reference taken earlier shows later changes. detect() fills a separate
 * record that takes effect only when passed to set().
 */
#include "model/dsp/ProcessorFeatures.h"

namespace tarvik {

namespace {
ProcessorFeatures processFeatures;
}

const ProcessorFeatures& ProcessorFeatures::current()
{
    return processFeatures;
}

void ProcessorFeatures::set(const ProcessorFeatures& features)
{
    processFeatures = features;
}

ProcessorFeatures ProcessorFeatures::detect()
{
    // Starts with every flag false, which is also the result on processors other than x86.
    ProcessorFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    f.hasMMX = __builtin_cpu_supports("mmx");
    f.hasSSE = __builtin_cpu_supports("sse");
    f.hasSSE2 = __builtin_cpu_supports("sse2");
    f.hasSSE3 = __builtin_cpu_supports("sse3");
    f.hasAVX = __builtin_cpu_supports("avx");
#endif
    return f;
}

} // namespace tarvik
