#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvik {

// The most a module takes in one piece for memory whose size follows the DSP
// settings, its parameters or a file it reads (delay lines, frame stores,
// capture buffers): 512 MB. Past it the module does without that memory and
// stays silent where it needs it; the program goes on.
constexpr uint64_t kModuleMemoryLimit = uint64_t(512) << 20;

// True when `count` items of `itemBytes` bytes fit the limit; otherwise logs
// "<module>: <what> of <bytes> bytes refused, more than the 512 MB one
// module may take" and returns false. Never from processing (it logs).
bool fitsModuleMemory(const std::string& module, const char* what, uint64_t count, size_t itemBytes);

} // namespace tarvik
