/*
 * Overlays the start-up options with up to three lines of a small text file. applyParamsFile
 * checks the file and its folder before opening, then calls readLine in a fixed order; both number
 * lines pass through startNumber, so what they store is either in range or -1.
 */
#include "app/StartupOptions.h"

#include "util/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace tarvik {

namespace {

// A folder only the user may enter: owned by the user, a real folder, no
// group or other permissions.
bool privateFolder(const std::string& folder)
{
    struct stat st{};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // 077 masks the group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050 and
    // fails.
    return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// An empty line still counts as read, and so does a last line without a newline; false means the
// file ended before any character.
bool readLine(FILE* file, std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            return true;
        // Characters past 4096 are dropped but still consumed, so the next call starts at the next
        // line.
        if (line.size() < 4096)
            line.push_back(char(c));
    }
    return any;
}

} // namespace

int64_t StartupOptions::startNumber(int64_t value, int64_t maximum)
{
    return value >= 1 && value <= maximum ? value : -1;
}

int64_t StartupOptions::startNumber(const std::string& line, int64_t maximum)
{
    std::istringstream in(line);
    long long value = 0;
    if (!(in >> value))
        return -1;
    return startNumber(int64_t(value), maximum);
}

StartupOptions::ParamsFile StartupOptions::applyParamsFile(const std::string& path, int64_t& modified)
{
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0)
        return ParamsFile::Missing;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || !privateFolder(folder)) {
        Log::error("%s is not a file of this user in its private folder, ignored", path.c_str());
        return ParamsFile::Refused;
    }
    // O_NOFOLLOW makes the open fail if the path has become a link since the lstat above.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ParamsFile::Refused;
    modified = int64_t(st.st_mtime);
    FILE* file = fdopen(fd, "r");
    if (!file) {
        close(fd);
        return ParamsFile::Refused;
    }
    Log::info("found!");
    std::string line;
    if (readLine(file, line) && line == "rewire") {
        Log::info("Starting in ReWire slave mode");
        slaveMode = true;
    }
    if (readLine(file, line)) {
        sampleRate = startNumber(line, kMaxSampleRate);
        if (sampleRate > 0)
            Log::info("param line sampling rate: %lld", static_cast<long long>(sampleRate));
    }
    if (readLine(file, line)) {
        blockSize = startNumber(line, kMaxBlockSize);
        if (blockSize > 0)
            Log::info("param line buffersize: %lld", static_cast<long long>(blockSize));
    }
    fclose(file);
    return ParamsFile::Read;
}

} // namespace tarvik
