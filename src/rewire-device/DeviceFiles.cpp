/*
 * Handles the small files through which the device and the application find each other, and starts
 * the application as a child process. The params file is written, read, dated and removed under
 * one path, built by paramsPath(), which is empty when there is no temporary folder; the functions
 * then report failure or log it. launchNodlet() and launchedNodletPid() share the pid of the
 * running child, and the second must be asked before a new start so that an ended child is reaped
 * and forgotten.
 */
#include "rewire-device/DeviceFiles.h"

#include "platform/folders/Folders.h"
#include "platform/link/LinkFiles.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Pid of the child that launchNodlet() started and saw survive its first moments; 0 when there is
// none.
pid_t launched = 0;

std::string paramsPath()
{
    const std::string folder = tarvik::getNodletTempDir();
    return folder.empty() ? std::string() : tarvik::link::linkFilePath(folder, tarvik::link::kParamsFileName);
}

// Reads what the line at p holds up to its line feed; false at the end.
bool nextLine(const std::string& text, size_t& p, std::string& line)
{
    if (p >= text.size())
        return false;
    // With "rewire\n48000" the first call yields "rewire" and leaves p at 7, the second yields
    // "48000" although no line feed follows, and the third returns false.
    const size_t end = text.find('\n', p);
    line = text.substr(p, end == std::string::npos ? std::string::npos : end - p);
    p = end == std::string::npos ? text.size() : end + 1;
    return true;
}

int32_t leadingNumber(const std::string& line)
{
    const char* s = line.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would turn a good
    // number into -1. Text after the digits is ignored: "48000 Hz" gives 48000.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return -1;
    return int32_t(v);
}

} // namespace

int64_t getKeyLong(const std::string& key)
{
    int32_t value = -1;
    tarvik::readConfigIntValue(tarvik::setting::ApplicationId, key, value);
    return value;
}

void writeZePid()
{
    const std::string folder = tarvik::getNodletTempDir();
    if (folder.empty() || !tarvik::link::writePidFile(folder, int32_t(::getpid())))
        tarvik::Log::error("cannot write %s in %s", tarvik::link::kPidFileName, folder.c_str());
}

bool writeParamsFile(int32_t sampleRate, int32_t blockSize, int32_t kind)
{
    const std::string folder = tarvik::getNodletTempDir();
    bool written = false;
    if (!folder.empty() && kind == 1) {
        written = tarvik::link::writeParamsFile(folder, sampleRate, blockSize);
    } else if (!folder.empty()) {
        const std::string path = paramsPath();
        // O_EXCL below refuses a name that exists, so a temporary file left from an earlier run is
        // removed first. The rename then replaces the params file in one step, and a reader sees
        // either the old content or the empty file.
        const std::string temp = path + ".tmp";
        ::unlink(temp.c_str());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        written = fd >= 0 && ::close(fd) == 0 && ::rename(temp.c_str(), path.c_str()) == 0;
    }
    if (!written)
        tarvik::Log::error("cannot write %s in %s", tarvik::link::kParamsFileName, folder.c_str());
    return true;
}

bool deleteParamsFile()
{
    const std::string path = paramsPath();
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool paramFileExists(int64_t& modificationSeconds)
{
    const std::string path = paramsPath();
    return !path.empty() && tarvik::link::fileTimeSeconds(path, modificationSeconds);
}

bool readParamsFile(int32_t& sampleRate, int32_t& blockSize, int32_t& kind)
{
    const std::string path = paramsPath();
    struct stat st;
    // Existence alone decides the result. A file that cannot be opened or is not a regular one
    // still gives true, with the three values untouched, so callers set them beforehand.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return false;
    std::string text;
    // O_NONBLOCK keeps the open from hanging on a FIFO at this name until fstat can turn it down.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        struct stat opened;
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
            char buffer[256];
            ssize_t n;
            // A read may return less than asked for, hence the loop; text past 255 bytes is
            // ignored.
            while (text.size() < 255 && (n = ::read(fd, buffer, 255 - text.size())) > 0)
                text.append(buffer, size_t(n));
        }
        ::close(fd);
    }
    size_t p = 0;
    std::string line;
    if (nextLine(text, p, line) && line == "rewire")
        kind = 1;
    if (nextLine(text, p, line))
        sampleRate = leadingNumber(line);
    if (nextLine(text, p, line))
        blockSize = leadingNumber(line);
    return true;
}

pid_t launchedNodletPid()
{
    if (launched > 0) {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child runs and its pid once it has ended, which
        // also clears the zombie.
        if (::waitpid(launched, &status, WNOHANG) == launched)
            launched = 0;
    }
    return launched;
}

bool launchNodlet()
{
    std::string base;
    tarvik::readConfigStringValue(tarvik::setting::ApplicationId, tarvik::setting::Application_baseDir, base);
    if (base.empty()) {
        tarvik::Log::error("launchNodlet: Application.baseDir is not set");
        return false;
    }
    const std::string program = base + "/Nodlet64";
    struct stat st;
    if (::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(program.c_str(), X_OK) != 0) {
        tarvik::Log::error("launchNodlet: no program at %s", program.c_str());
        return false;
    }
    // The program already started runs on: it follows the params file
    // itself, as a second start would not (it is refused by the link).
    if (const pid_t running = launchedNodletPid(); running > 0) {
        tarvik::Log::info("launchNodlet: %s runs already as pid %d", program.c_str(), int(running));
        return true;
    }
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, so strerror is given the
    // result itself.
    const int failed = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed != 0) {
        tarvik::Log::error("launchNodlet: cannot start %s: %s", program.c_str(), std::strerror(failed));
        return false;
    }
    // A program that could not run ends at once: wait a moment for that.
    for (int i = 0; i < 10; ++i) {
        // Ten tries 5 ms apart make about 50 ms. A child that ends within them is reaped here and
        // its pid is not stored in launched.
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            tarvik::Log::error("launchNodlet: %s ended at once (status %d)", program.c_str(), status);
            return false;
        }
        ::usleep(5000);
    }
    launched = pid;
    tarvik::Log::info("launchNodlet: started %s as pid %d", program.c_str(), int(pid));
    return true;
}
