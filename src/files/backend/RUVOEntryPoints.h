#pragma once
#include "files/backend/AudioFileFormat.h"

#include <cstdint>

// The nine functions of the read-only audio-file library "RUVO.bundle",
// exported with C linkage under these names and bound by name at run time:
// "Open", "Close", "Seek", "Reads", "Readi", "Readf", "Readd",
// "GetFormatInfo", "SetLogCallback". The library and its caller share this
// header and the AudioFileFormat layout.
//
// A handle is used by one thread at a time; different handles may be used
// on different threads at once. The log callback may be called from any
// thread that calls into the library.
namespace tarvik::RUVO {

// Level 0 information, 3 error; the library sends no other levels.
using LogCallback = void (*)(const char* text, int32_t level);

// Opens path for reading (mode 0x10001; bit 0 set means read) and fills the
// first 32 bytes of format as libsndfile would: frames (an estimate for
// compressed files), samplerate, channels, and a format code whose subtype
// is PCM_16 for 16-bit sources and FLOAT otherwise. 0 on failure.
using OpenFunction = int64_t (*)(const char* path, AudioFileFormat* format, int32_t mode);
using CloseFunction = void (*)(int64_t handle);
// whence 0: from the start. The new position, or -1.
using SeekFunction = int64_t (*)(int64_t handle, int64_t frame, int32_t whence);
// Interleaved frames; the number read (fewer at the end of the file).
using ReadsFunction = int64_t (*)(int64_t handle, int16_t* buffer, int64_t frames);
using ReadiFunction = int64_t (*)(int64_t handle, int32_t* buffer, int64_t frames);
using ReadfFunction = int64_t (*)(int64_t handle, float* buffer, int64_t frames);
using ReaddFunction = int64_t (*)(int64_t handle, double* buffer, int64_t frames);
// Writes up to 256 bytes of the library's own description of the file.
using GetFormatInfoFunction = void (*)(int64_t handle, uint8_t* info);
using SetLogCallbackFunction = void (*)(LogCallback callback);

struct EntryPoints {
    OpenFunction Open = nullptr;
    CloseFunction Close = nullptr;
    SeekFunction Seek = nullptr;
    ReadsFunction Reads = nullptr;
    ReadiFunction Readi = nullptr;
    ReadfFunction Readf = nullptr;
    ReaddFunction Readd = nullptr;
    GetFormatInfoFunction GetFormatInfo = nullptr;
    SetLogCallbackFunction SetLogCallback = nullptr;
};

constexpr int32_t kModeStreamRead = 0x10001;

} // namespace tarvik::RUVO
