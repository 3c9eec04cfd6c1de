/*
 * Saves and loads map text inside one folder. Both save and load first pass the given path through
 * confine, which resolves links and yields the path to open, and then work on that resolved path
 * rather than on the caller's. A refusal comes back as a reason text, which save and load log with
 * the owner's name.
 */
#include "modules/param/maps/MapFiles.h"

#include "document/NodletDocument.h"
#include "document/SafeFileWriter.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace tarvik {

namespace {

// realpath needs an existing path, so an empty result stands for a missing file, a dangling link
// or any other failure to resolve.
std::string realPathOf(const std::string& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return std::string();
    return buffer;
}

// Compares whole steps between slashes: "a/../b" is refused, while "a..b" is a single step and
// passes.
bool hasDotDotStep(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find('/', start);
        const std::string step = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (step == "..")
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// The slash after the prefix is required so that a sibling with a longer name does not match: for
// folder "/u/maps", "/u/maps/a" is inside and "/u/maps2/a" is not. The folder itself does not
// count as inside.
bool insideFolder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

std::string MapFiles::folder()
{
    const std::string app = NodletDocument::applicationFolder();
    if (app.empty())
        return std::string();
    const std::string maps = app + "/maps";
    if (!wrap_FileExists(maps))
        wrap_CreateFolders(maps, true);
    return maps;
}

bool MapFiles::confine(const std::string& path, bool forSave, std::string& resolved, std::string& why)
{
    // The folder is resolved as well, since the prefix tests below compare it with resolved paths;
    // a link in its own path would otherwise make them fail.
    const std::string maps = realPathOf(folder());
    if (maps.empty()) {
        why = "no maps folder";
        return false;
    }
    if (path.empty() || path.back() == '/') {
        why = "no file name";
        return false;
    }
    if (hasDotDotStep(path)) {
        why = "\"..\" is not allowed";
        return false;
    }
    const std::string full = path.front() == '/' ? path : maps + "/" + path;
    const size_t slash = full.rfind('/');
    // The parent must exist, even for a save: "sub/a.txt" is refused until "sub" is there. For a
    // file directly under the root the slash is at 0, and the parent is "/" rather than an empty
    // string.
    const std::string parent = realPathOf(full.substr(0, slash == 0 ? 1 : slash));
    const std::string name = full.substr(slash + 1);
    const std::string candidate = parent + "/" + name;
    if (parent.empty() || (parent != maps && !insideFolder(parent, maps))) {
        why = "outside the maps folder " + maps;
        return false;
    }
    struct stat info {};
    // lstat looks at the link itself, so a dangling link counts as existing and is refused when
    // its target does not resolve, instead of passing as a new file name.
    if (::lstat(candidate.c_str(), &info) == 0) {
        const std::string target = realPathOf(candidate);
        if (target.empty() || !insideFolder(target, maps)) {
            why = "a link out of the maps folder";
            return false;
        }
        struct stat followed {};
        if (::stat(target.c_str(), &followed) != 0 || !S_ISREG(followed.st_mode)) {
            why = "not a regular file";
            return false;
        }
        resolved = target;
        return true;
    }
    if (!forSave) {
        why = "no such file";
        return false;
    }
    resolved = candidate;
    return true;
}

bool MapFiles::save(const char* owner, const std::string& path, const std::string& text)
{
    std::string target, why;
    if (!confine(path, true, target, why)) {
        Log::error("%s, map not saved to %s: %s", owner, path.c_str(), why.c_str());
        return false;
    }
    SafeFileWriter writer(target);
    std::string error;
    if (!writer.open(error)) {
        Log::error("%s, map not saved to %s: %s", owner, target.c_str(), error.c_str());
        return false;
    }
    writer.stream() << text;
    if (!writer.commit(false, error)) {
        Log::error("%s, map not saved to %s: %s", owner, target.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool MapFiles::load(const char* owner, const std::string& path, std::string& text)
{
    std::string source, why;
    if (!confine(path, false, source, why)) {
        Log::error("%s, map not loaded from %s: %s", owner, path.c_str(), why.c_str());
        return false;
    }
    std::ifstream in(source, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    // The stream was opened at its end, so the position is the file size; -1 for a failure and 0
    // for an empty file are both refused.
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return false;
    if (static_cast<unsigned long long>(size) > kMaxFileBytes) {
        Log::error("%s, cannot create buffer to load from file : %lld", owner, static_cast<long long>(size));
        return false;
    }
    // Reading into a local string and moving it at the end leaves the caller's text untouched when
    // the read fails. The size limit has been applied before this allocation.
    std::string read(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(read.data(), size))
        return false;
    text = std::move(read);
    return true;
}

} // namespace tarvik
