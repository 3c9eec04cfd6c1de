/*
 * Checks a requested allocation size against the per-module limit before the caller allocates, and
 * logs each refusal.
 */
#include "modules/common/ModuleMemory.h"

#include "util/Log.h"

namespace tarvik {

bool fitsModuleMemory(const std::string& module, const char* what, uint64_t count, size_t itemBytes)
{
    uint64_t bytes = 0;
    // A plain product could wrap and pass: 2^61 items of 8 bytes would come out as 0.
    const bool overflow = __builtin_mul_overflow(count, static_cast<uint64_t>(itemBytes), &bytes);
    if (!overflow && bytes <= kModuleMemoryLimit)
        return true;
    if (overflow)
        bytes = UINT64_MAX;
    Log::error("%s: %s of %llu bytes refused, more than the %llu MB one module may take", module.c_str(), what,
               static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(kModuleMemoryLimit >> 20));
    return false;
}

} // namespace tarvik
