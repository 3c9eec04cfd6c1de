/*
 * Writes and reads the params file and the pid file, and reports the modification stamps by which
 * a rewrite can be noticed. Both writers hand their finished bytes to writeWhole, which puts a
 * complete new file in place of the old one. Both readers go through openRegular and readUpTo into
 * a bounded buffer and end it with a zero before parsing. A number that is missing or out of range
 * comes out as 0 while the read itself still succeeds.
 */
#include "platform/link/LinkFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik::link {

namespace {

// Opens a regular file for reading without following a link.
int openRegular(const std::string& path)
{
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer; the fstat below
    // then turns such a pipe away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

size_t readUpTo(int fd, char* buffer, size_t limit)
{
    size_t n = 0;
    // One read may return less than asked, so the loop goes on until the limit, the end of the
    // file or an error; the last two look the same to the caller.
    while (n < limit) {
        const ssize_t got = ::read(fd, buffer + n, limit - n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        n += size_t(got);
    }
    return n;
}

int32_t boundedNumber(long v)
{
    return v >= 1 && v <= long(INT32_MAX) ? int32_t(v) : 0;
}

bool writeWhole(const std::string& folder, const char* name, const void* data, size_t size)
{
    const std::string target = linkFilePath(folder, name);
    // The temporary file lies in the target's folder because a rename works only within one file
    // system; a reader then finds either the old file or the whole new one.
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (ok && left > 0) {
        const ssize_t put = ::write(fd, p, left);
        if (put < 0 && errno == EINTR)
            continue;
        ok = put > 0;
        if (ok) {
            p += put;
            left -= size_t(put);
        }
    }
    // The close stands first so that the descriptor is released even after a failed write; its own
    // error also stops the rename.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace

std::string linkFilePath(const std::string& folder, const char* name)
{
    return folder + "/" + name;
}

bool writeParamsFile(const std::string& folder, int32_t sampleRate, int32_t blockSize)
{
    char text[64];
    const int n = std::snprintf(text, sizeof text, "rewire\n%d\n%d\n", sampleRate, blockSize);
    return n > 0 && writeWhole(folder, kParamsFileName, text, size_t(n));
}

bool writePidFile(const std::string& folder, int32_t pid)
{
    char record[kPidFileSize] = {};
    std::snprintf(record, sizeof record, "%d", pid);
    return writeWhole(folder, kPidFileName, record, sizeof record);
}

bool readParamsFile(const std::string& path, ParamsFile& out)
{
    out = ParamsFile{};
    const int fd = openRegular(path);
    if (fd < 0)
        return false;
    char text[256];
    const size_t n = readUpTo(fd, text, sizeof text - 1);
    ::close(fd);
    text[n] = '\0';
    char* line = text;
    char* end = std::strchr(line, '\n');
    if (!end)
        return true;
    *end = '\0';
    out.rewire = std::strcmp(line, "rewire") == 0;
    line = end + 1;
    out.sampleRate = boundedNumber(std::strtol(line, &end, 10));
    // Only a number ended directly by a newline lets the next line be read: "rewire\n48000\n512\n"
    // gives 48000 and 512, while "rewire\n48000" stops here with blockSize 0.
    if (*end != '\n')
        return true;
    out.blockSize = boundedNumber(std::strtol(end + 1, nullptr, 10));
    return true;
}

bool readPidFile(const std::string& path, int64_t& pid)
{
    pid = 0;
    const int fd = openRegular(path);
    if (fd < 0)
        return false;
    char text[kPidFileSize];
    const size_t n = readUpTo(fd, text, kPidFileSize - 1);
    ::close(fd);
    text[n] = '\0';
    long value = 0;
    if (std::sscanf(text, "%ld", &value) == 1)
        pid = boundedNumber(value);
    return true;
}

bool fileTimeSeconds(const std::string& path, int64_t& seconds)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    seconds = int64_t(st.st_mtim.tv_sec);
    return true;
}

bool fileStamp(const std::string& path, FileStamp& out)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.seconds = int64_t(st.st_mtim.tv_sec);
    out.nanoseconds = int64_t(st.st_mtim.tv_nsec);
    out.device = uint64_t(st.st_dev);
    out.inode = uint64_t(st.st_ino);
    out.size = int64_t(st.st_size);
    return true;
}

} // namespace tarvik::link
