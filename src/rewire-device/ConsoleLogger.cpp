/*
 * Sends the log to a file for the lifetime of an object and picks the folder for such a file. The
 * constructor opens the file, swaps it in through Log::setOutput and keeps the former output,
 * which the destructor puts back. When the file cannot be opened, the object still exists but
 * leaves the log's output as it was.
 */
#include "rewire-device/ConsoleLogger.h"

#include "platform/folders/Folders.h"
#include "util/Log.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {
inline namespace rwdev {

namespace {

std::string localTime()
{
    const time_t now = ::time(nullptr);
    struct tm parts;
    char text[80] = {};
    if (::localtime_r(&now, &parts) && ::asctime_r(&parts, text)) {
        std::string s(text);
        // asctime_r ends its text with a line feed, which would split the banner line.
        while (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s.substr(0, 79);
    }
    return std::string();
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

ConsoleLogger::ConsoleLogger(std::string path) : path_(std::move(path))
{
    // A link planted at the log's name is not followed.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        file_ = ::fdopen(fd, "w");
        // fdopen takes over the descriptor only when it succeeds, so after a failure it is closed
        // here.
        if (!file_)
            ::close(fd);
    }
    if (!file_) {
        Log::error("ConsoleLogger: cannot open %s", path_.c_str());
        return;
    }
    previous_ = Log::setOutput(file_);
    Log::info("%s opened on: %s", path_.c_str(), localTime().c_str());
    Log::info("%s", std::string(79, '-').c_str());
}

ConsoleLogger::~ConsoleLogger()
{
    if (!file_)
        return;
    Log::info("%s", std::string(78, '-').c_str());
    Log::info("%s closed on: %s", path_.c_str(), localTime().c_str());
    // The former output goes back before fclose, so that later log lines do not reach a closed
    // stream.
    Log::setOutput(previous_);
    ::fclose(file_);
}

std::string getDeviceLogDirectory()
{
    std::string data;
    // The 14 counts the characters of "/Tarvik/Nodlet", so folder has at most 1024 before its
    // trailing slash.
    if (wrap_FindFolder(kFolderApplicationData, kDomainUser, data) && data.size() + 14 <= 1024) {
        const std::string folder = data + "/Tarvik/Nodlet";
        if (isFolder(data + "/Tarvik") && isFolder(folder))
            return folder + "/";
    }
    const std::string temp = getNodletTempDir();
    return temp.empty() ? std::string() : temp + "/";
}

} // namespace rwdev
} // namespace tarvik
