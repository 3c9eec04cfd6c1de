#pragma once
#include <cstdint>
#include <string>

namespace tarvik::link {

// The two small files where the application and the client library meet,
// both in the private temporary folder (getNodletTempDir, mode 0700):
//   "nodlet.params": "rewire\n%d\n%d\n" (sample rate, block size), written
//     by the client each time it sets up its link; a rewrite means new
//     settings.
//   "nodlet.pid": the client's process id as "%d", zero bytes up to 1000.
// Files are opened with O_NOFOLLOW: a symbolic link planted in their place
// is refused.
//
// Threads: any thread except a real-time one.

constexpr const char* kParamsFileName = "nodlet.params";
constexpr const char* kPidFileName = "nodlet.pid";
constexpr size_t kPidFileSize = 1000;

// folder + "/" + name ("%s/%s").
std::string linkFilePath(const std::string& folder, const char* name);

struct ParamsFile {
    bool rewire = false;  // the first line is "rewire"
    int32_t sampleRate = 0;
    int32_t blockSize = 0;
};

// Writes the file through a temporary file and a rename. False when any
// step fails (the previous file then stays).
bool writeParamsFile(const std::string& folder, int32_t sampleRate, int32_t blockSize);
bool writePidFile(const std::string& folder, int32_t pid);

// Reads at most 255 bytes. False when the file cannot be opened or is not a
// regular file; numbers outside 1..2^31-1 read as 0.
bool readParamsFile(const std::string& path, ParamsFile& out);
// Reads at most 999 bytes and parses a number ("%ld"); false when the file
// cannot be opened. A number outside 1..2^31-1 gives 0.
bool readPidFile(const std::string& path, int64_t& pid);
// The file's modification time in whole seconds; false when it does not
// exist or is not a regular file.
bool fileTimeSeconds(const std::string& path, int64_t& seconds);

// What tells one write of a file from the next: its modification time to the
// nanosecond, its identity (each write is a new file renamed into place) and
// its size. Two writes within one clock tick may still look alike.
struct FileStamp {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    bool operator==(const FileStamp&) const = default;
};
// False when the file does not exist or is not a regular file.
bool fileStamp(const std::string& path, FileStamp& out);

} // namespace tarvik::link
