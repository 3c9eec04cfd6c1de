/*
 * Cuts the last component off path, then fsyncs the folder left.
 */
#include "util/FolderSync.h"

#include <fcntl.h>
#include <unistd.h>

namespace tarvik {

bool syncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a" gives ".", "/a" gives "/" rather than an empty name, "/x/a" gives "/x".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace tarvik
