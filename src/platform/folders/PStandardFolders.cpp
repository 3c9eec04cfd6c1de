/*
 * Works out the user's folders from the environment, with the user database as the last resort for
 * the home folder; nothing is cached, so each call sees the current environment.
 */
#include "platform/folders/PStandardFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tarvik {

namespace {

std::string fromEnvironmentOrHome(const char* variable, const char* underHome)
{
    // A relative XDG value is invalid and must be ignored.
    if (const char* dir = getenv(variable); dir && dir[0] == '/')
        return dir;
    std::string home = PHomeFolder();
    return home.empty() ? std::string() : home + underHome;
}

} // namespace

std::string PHomeFolder()
{
    if (const char* home = getenv("HOME"); home && home[0] == '/')
        return home;
    // sysconf gives -1 when there is no fixed limit, hence the fallback size. The entry's strings
    // lie in buffer, so the returned string copies pw_dir before buffer goes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? size_t(size) : 16384u, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string PUserDataFolder()
{
    return fromEnvironmentOrHome("XDG_DATA_HOME", "/.local/share");
}

std::string PUserConfigFolder()
{
    return fromEnvironmentOrHome("XDG_CONFIG_HOME", "/.config");
}

} // namespace tarvik
