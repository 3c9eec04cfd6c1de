#include "document/SafeFileWriter.h"

#include "util/FolderSync.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <locale>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

bool syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string systemError()
{
    return std::strerror(errno);
}

// The longest file name (one path step) the file systems take.
constexpr size_t kLongestName = 255;
constexpr const char* kTempSuffix = ".XXXXXX";

// The pattern of the temporary file beside the target: the target's name
// and the suffix, the name cut so that a target of a legal name never fails
// for its temporary file's.
std::string tempPattern(const std::string& target)
{
    const size_t slash = target.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t room = kLongestName - std::strlen(kTempSuffix);
    std::string pattern = target;
    if (target.size() - nameStart > kLongestName) // refused as the target's own
        return pattern + kTempSuffix;
    if (target.size() - nameStart > room)
        pattern.resize(nameStart + room);
    return pattern + kTempSuffix;
}

} // namespace

SafeFileWriter::SafeFileWriter(std::string target)
{
    localToFileSystem(target, target_);
}

SafeFileWriter::~SafeFileWriter()
{
    if (!committed_)
        discard();
}

bool SafeFileWriter::open(std::string& error)
{
    errorNumber_ = 0;
    if (target_.empty()) {
        error = "no file name";
        return false;
    }
    std::string pattern = tempPattern(target_);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        errorNumber_ = errno;
        error = systemError();
        return false;
    }
    // mkstemp makes the file private; a saved file gets the mode the target
    // has, or what the user's umask gives a new file.
    struct stat existing;
    mode_t mode;
    if (::stat(target_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    temp_ = pattern;
    out_.open(temp_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        errorNumber_ = errno;
        error = "cannot open " + temp_;
        discard();
        return false;
    }
    // Numbers in the classic form; set while nothing is written, since a
    // later change of locale writes out what the stream holds.
    out_.imbue(std::locale::classic());
    return true;
}

bool SafeFileWriter::finishStream()
{
    // A stream whose writes failed may throw from its close; the failure is
    // reported like any other.
    try {
        out_.flush();
        const bool written = out_.good();
        out_.close();
        return written && !out_.fail();
    } catch (...) {
        return false;
    }
}

bool SafeFileWriter::commit(bool keepPrevious, std::string& error)
{
    if (temp_.empty()) {
        error = "nothing was written";
        return false;
    }
    errno = 0;
    if (!finishStream()) {
        errorNumber_ = errno;
        error = "writing failed (disk full?)";
        discard();
        return false;
    }
    if (!syncPath(temp_, O_RDONLY)) {
        errorNumber_ = errno;
        error = "cannot flush the file to disk: " + systemError();
        discard();
        return false;
    }
    if (keepPrevious)
        keepPreviousVersion();
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        errorNumber_ = errno;
        error = "cannot replace the file: " + systemError();
        discard();
        return false;
    }
    committed_ = true;
    temp_.clear();
    syncFolderOf(target_);
    return true;
}

void SafeFileWriter::keepPreviousVersion()
{
    struct stat existing;
    if (::stat(target_.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode))
        return;
    const std::string previous = previousPath(target_);
    std::string staging = previous + ".XXXXXX";
    const int fd = ::mkstemp(staging.data());
    if (fd < 0) {
        Log::error("Cannot keep the previous version of %s: %s", target_.c_str(), systemError().c_str());
        return;
    }
    ::close(fd);
    std::error_code ec;
    std::filesystem::copy_file(target_, staging, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec || ::rename(staging.c_str(), previous.c_str()) != 0) {
        Log::error("Cannot keep the previous version of %s", target_.c_str());
        ::unlink(staging.c_str());
    }
}

void SafeFileWriter::discard()
{
    if (out_.is_open())
        finishStream();
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

} // namespace tarvik
