#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Small helpers of the device library: sizes, random numbers, strings, files
// and memory. Plain functions; any thread (the allocation helpers and the
// random state not on a real-time thread; Psrand's state is not shared
// safely between threads).

// The largest deflate output for n bytes: n + n/4096 + n/16384 + 11.
uint64_t PcompressBound(uint64_t n);

// Random numbers of the C library's rand(), which Psrand does not seed.
double PUrand();   // 0..1
float PUrandf();
double PBrand();   // -1..1
float PBrandf();
// Seeds the MT19937 state (PsrandState) from the low 32 bits of seed.
void Psrand(uint64_t seed);
struct PsrandState {
    uint64_t mt[624];
    int32_t mti;  // 625 until seeded
};
const PsrandState& PsrandCurrent();

// The characters after the last "."; empty without a dot.
std::string getFileExtension(const std::string& name);
// At most 2047 characters of in, every backslash made a slash.
void PToPosix(const std::string& in, std::string& out);
void PToPosix(const char* in, std::string& out);
void trim_left(const std::string& in, std::string& out);
void trim_right(const std::string& in, std::string& out);
void lowercase(const std::string& in, std::string& out);
void uppercase(const std::string& in, std::string& out);
// Inert in the device library.
std::string PcalcMD5(const std::string& text);
void popupModalMessageWindow(void* parent, const char* text, const char* title);

bool fileExists(const std::string& path, bool unused = false);
// True when the file was removed.
bool PDeleteFile(const std::string& path);
// The host clock in milliseconds.
double PTimeMilli();

namespace tarvik {
// Zero-filled blocks (null when none can be had).
void* defaultAlloc(size_t n);
void defaultFree(void* p);
void* defaultRealloc(void* p, size_t n);
} // namespace tarvik
