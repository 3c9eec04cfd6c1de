/*
 * Judges a path from an OSC command by resolving it first and comparing it afterwards. confine
 * turns away malformed paths by their text alone, makes a real path of the rest and looks for an
 * allowed folder that contains it. The folders are read from the settings and the environment and
 * resolved in the same way on each call, so both sides of the comparison have the same form and a
 * changed setting counts from the next call.
 */
#include "osc/server/OSCPathPolicy.h"

#include "platform/preferences/Settings.h"

#include <cstdlib>
#include <limits.h>
#include <stdlib.h>

namespace tarvik {

namespace {

bool resolve(const std::string& path, std::string& out)
{
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return false;
    out = buffer;
    return true;
}

bool hasDotDot(const std::string& path)
{
    // Whole components are compared, so "/a/../b" is caught while "/a/..b" passes.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

bool inside(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return true;
    // The slash after the folder's name is part of the test: for the folder "/home/u/Doc",
    // "/home/u/Doc/a" is inside, but "/home/u/Docs/a" and the folder itself are not.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

std::vector<std::string> OSCPathPolicy::allowedFolders()
{
    std::vector<std::string> candidates;
    for (const std::string* key : {&setting::Application_nodletDir, &setting::Application_baseDir,
                                   &setting::Application_mediaDir, &setting::Application_audioDir,
                                   &setting::Application_midiDir, &setting::Application_pvocDir}) {
        std::string folder;
        readConfigStringValue(*key, folder);
        candidates.push_back(folder);
    }
    if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents)
        candidates.emplace_back(documents);
    else if (const char* home = std::getenv("HOME"); home && *home)
        candidates.push_back(std::string(home) + "/Documents");

    std::vector<std::string> folders;
    for (const std::string& candidate : candidates) {
        // An empty or relative setting is passed over, since a relative one would depend on the
        // working directory.
        std::string resolved;
        if (!candidate.empty() && candidate.front() == '/' && resolve(candidate, resolved))
            folders.push_back(resolved);
    }
    return folders;
}

bool OSCPathPolicy::confine(const std::string& path, std::string& resolved)
{
    if (path.empty() || path.front() != '/' || path.back() == '/' || hasDotDot(path))
        return false;
    std::string candidate;
    if (!resolve(path, candidate)) {
        // Not there yet: its folder must be, and the name must be plain.
        const size_t slash = path.rfind('/');
        const std::string name = path.substr(slash + 1);
        std::string folder;
        if (name.empty() || name == "." || !resolve(slash == 0 ? "/" : path.substr(0, slash), folder))
            return false;
        candidate = folder == "/" ? "/" + name : folder + "/" + name;
    }
    for (const std::string& folder : allowedFolders()) {
        if (inside(candidate, folder)) {
            resolved = candidate;
            return true;
        }
    }
    return false;
}

} // namespace tarvik
