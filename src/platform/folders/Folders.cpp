/*
 * Answers path questions, finds and creates folders, and converts between paths and file URLs.
 * Most functions first reduce their argument with localPath, and the file-name helpers all rest on
 * splitPath and extensionOf. The temporary folder is the one piece of shared state:
 * getNodletTempDir fills a cached string under tempDirLock, forgetNodletTempDir empties it, and
 * wrap_fixFilePermission consults it to keep that folder private. Failures come back as false, an
 * empty string or an untouched out.
 */
#include "platform/folders/Folders.h"

#include "platform/folders/PStandardFolders.h"
#include "platform/preferences/PTextEncoding.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxListedPathBytes = 2047;

bool startsWithFileScheme(const std::string& text)
{
    return text.size() >= 7 && strncasecmp(text.c_str(), "file://", 7) == 0;
}

// A plain path stays as it is; a file URL gives its path.
std::string localPath(const std::string& pathOrUrl)
{
    return startsWithFileScheme(pathOrUrl) ? PPathFromFileURL(pathOrUrl) : pathOrUrl;
}

struct PathParts {
    std::string last;
    std::string parent;
};

// "/a/b/" gives last "b" and parent "/a", "/x" gives parent "/", and a bare "x" gives an empty
// parent, which wrap_FilenamePath takes as nothing to store.
PathParts splitPath(const std::string& path)
{
    std::string trimmed = path;
    // Stops at one character, so "/" and "//" both end as "/" and are caught by the root case
    // below.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed == "/")
        return {"/", "/"};
    size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return {trimmed, ""};
    std::string parent = trimmed.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    return {trimmed.substr(slash + 1), parent.empty() ? "/" : parent};
}

// The text after the last dot of a name; a leading dot starts no extension.
std::string extensionOf(const std::string& name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

// Guards tempDirCache. The mutex is not recursive and computeTempDir runs with it held, so nothing
// called from there may take it or call getNodletTempDir.
std::mutex& tempDirLock()
{
    static std::mutex m;
    return m;
}

std::string& tempDirCache()
{
    static std::string cached;
    return cached;
}

// Once an application-data path is known, the result is that folder or nothing: a failure there
// does not fall back to the runtime folder or /tmp.
std::string computeTempDir()
{
    std::string data;
    if (wrap_FindFolder(kFolderApplicationData, kDomainUser, data)) {
        std::error_code ec;
        // Only the parents are made here, with ordinary permissions. The error is not looked at
        // because makePrivateFolder's mkdir fails when a parent is missing, which gives the empty
        // result.
        fs::create_directories(data + "/Tarvik/Nodlet", ec);
        std::string candidate = data + "/Tarvik/Nodlet/Temp";
        return makePrivateFolder(candidate) ? candidate : std::string();
    }
    // Never the shared /tmp itself: a folder of our own in it, checked.
    std::string candidate;
    if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        candidate = std::string(runtime) + "/nodlet";
    else
        candidate = "/tmp/nodlet-" + std::to_string(geteuid());
    return makePrivateFolder(candidate) ? candidate : std::string();
}

} // namespace

bool wrap_FileExists(const std::string& path)
{
    std::string local = localPath(path);
    if (local.empty())
        return false;
    struct stat info{};
    return stat(local.c_str(), &info) == 0;
}

void wrap_fixFilePermission(const std::string& folder, const std::string& name)
{
    struct stat parent{};
    if (stat(localPath(folder).c_str(), &parent) != 0)
        return;
    std::string item = localPath(folder) + "/" + name;
    struct stat own{};
    // lstat looks at the item itself, whereas chmod and chown would follow a link and change its
    // target.
    if (lstat(item.c_str(), &own) != 0 || S_ISLNK(own.st_mode))
        return;
    // Keeps the permission, set-ID and sticky bits of st_mode and drops the file-type bits.
    mode_t mode = parent.st_mode & 07777;
    {
        std::lock_guard guard(tempDirLock());
        // An exact text comparison with the cached path. A parent mode of 0755 becomes 0700 for
        // the temporary folder.
        if (!tempDirCache().empty() && item == tempDirCache())
            mode &= ~mode_t(077);
    }
    // The set-ID and sticky bits mean something different on a file than on a folder, so a parent
    // of 02775 gives a file 0775.
    if (!S_ISDIR(own.st_mode))
        mode &= ~mode_t(S_ISUID | S_ISGID | S_ISVTX);
    chmod(item.c_str(), mode);
    // Giving an item away is up to the system: a plain user may only keep it
    // or change its group to one of their own.
    if (chown(item.c_str(), parent.st_uid, parent.st_gid) != 0)
        (void)!chown(item.c_str(), uid_t(-1), parent.st_gid);
}

bool wrap_FindFolder(int32_t kind, int32_t domain, std::string& out)
{
    if (kind != kFolderApplicationData && kind != kFolderLibrary)
        return false;
    std::string found;
    switch (domain) {
    case kDomainLocal:
        found = kind == kFolderApplicationData ? "/usr/local/share" : "/usr/local/lib";
        break;
    case kDomainSystem:
        found = kind == kFolderApplicationData ? "/usr/share" : "/usr/lib";
        break;
    case kDomainNetwork:
        return false;
    default:
        if (kind == kFolderApplicationData) {
            found = PUserDataFolder();
        } else {
            std::string home = PHomeFolder();
            if (!home.empty())
                found = home + "/.local/lib";
        }
        break;
    }
    // An empty string means that no home folder was found. out is written only after this check,
    // so a refused lookup leaves the caller's text alone.
    if (found.empty() || found.size() > 1023)
        return false;
    out = found;
    return true;
}

bool wrap_CreateFolders(const std::string& fileUrl, bool createIntermediate)
{
    std::string path = localPath(fileUrl);
    if (path.empty() || path.size() > 1023)
        return false;
    std::error_code ec;
    if (createIntermediate) {
        fs::create_directories(path, ec);
        // create_directories returns false for a folder that already exists, so success is judged
        // by the error code and by what is at the path now.
        return !ec && fs::is_directory(path, ec);
    }
    // Without intermediate folders an existing folder counts as failure, and so does a missing
    // parent.
    return mkdir(path.c_str(), 0777) == 0;
}

void wrap_FilenameExtension(const std::string& path, std::string& out)
{
    if (!PIsValidUtf8(path))
        return;
    std::string extension = extensionOf(splitPath(path).last);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out = extension;
}

void wrap_FilenameFilename(const std::string& path, std::string& out, bool stripExtension)
{
    if (path.empty() || !PIsValidUtf8(path))
        return;
    std::string name = splitPath(path).last;
    if (stripExtension) {
        // For "Song.wav" the extension has 3 characters, and 8 - 3 - 1 leaves the 4 of "Song"; the
        // extra 1 is the dot. "Song." and ".profile" have no extension here and stay whole.
        std::string extension = extensionOf(name);
        if (!extension.empty())
            name.resize(name.size() - extension.size() - 1);
    }
    out = name.empty() ? path : name;
}

void wrap_FilenamePath(const std::string& path, std::string& out)
{
    if (path.empty() || !PIsValidUtf8(path))
        return;
    std::string parent = splitPath(path).parent;
    if (!parent.empty())
        out = parent;
}

bool makePrivateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    // An existing entry is not yet a failure; the checks on the descriptor below decide whether it
    // can be used.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Check what is there now through a descriptor, so that a link swapped in
    // after the mkdir is not followed.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    // Type, owner and mode are read from the open descriptor and fchmod acts on the same one, so
    // all of them concern one folder even if the path is renamed meanwhile. A mode of 0755 is cut
    // to 0700.
    bool ok = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
    if (ok && (info.st_mode & 077) != 0)
        ok = fchmod(fd, info.st_mode & 07700) == 0;
    close(fd);
    return ok;
}

std::string getNodletTempDir()
{
    std::lock_guard guard(tempDirLock());
    std::string& cached = tempDirCache();
    // Empty stands for "not known yet", so a failed attempt is repeated on the next call. The lock
    // stays held while the folder is made, so other callers wait for the finished result.
    if (cached.empty())
        cached = computeTempDir();
    return cached;
}

void getNodletTempDir(std::string& out)
{
    out = getNodletTempDir();
}

void forgetNodletTempDir()
{
    std::lock_guard guard(tempDirLock());
    tempDirCache().clear();
}

void wrap_FileLister(const std::string& folder, const std::string& pattern,
                     std::set<std::string>& out, bool matchWholeName)
{
    std::string wanted = pattern;
    // A lone "*." is too short to be shortened and is compared as it stands.
    if (wanted.size() > 2 && wanted.compare(0, 2, "*.") == 0)
        wanted.erase(0, 2);
    std::string root = localPath(folder);
    if (root.empty())
        return;
    std::error_code ec;
    // The error-code forms keep the walk from throwing on file-system errors. The first error
    // reported ends the walk, and paths already inserted stay in out.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& item = it->path();
        const std::string name = item.filename().string();
        const bool matches = matchWholeName ? name == wanted : extensionOf(name) == wanted;
        if (!matches)
            continue;
        std::string full = item.string();
        if (full.size() > kMaxListedPathBytes)
            continue;
        out.insert(std::move(full));
    }
}

std::string PFileURLFromPath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // "/" stays readable because it separates components. Other bytes outside the list become
        // two hex digits, high half first: a space, 0x20, gives "%20".
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += ch;
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string PPathFromFileURL(const std::string& url)
{
    if (!startsWithFileScheme(url))
        return {};
    std::string rest = url.substr(7);
    // "file:///p" and "file://localhost/p" are local; other hosts are not.
    size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return {};
    std::string host = rest.substr(0, slash);
    if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0)
        return {};
    std::string path;
    for (size_t i = slash; i < rest.size(); ++i) {
        // Both digits must lie inside the text; an incomplete or malformed escape such as "%zz" is
        // copied literally.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            // Only a raw "?" or "#" starts a query or fragment. PFileURLFromPath escapes both, so
            // names containing them survive the round trip.
            break;
        } else {
            path += rest[i];
        }
    }
    return path;
}

} // namespace tarvik
