/*
 * Builds the names and folders for recorded files. A path is split once into base and extension,
 * and the naming functions put counter, channel and time between the two. Names from remote peers
 * go through remoteFileName(), which checks the name first and only then finds or makes the
 * folder.
 */
#include "modules/common/TakeFiles.h"

#include "platform/folders/Folders.h"
#include "util/Log.h"

#include <cstdio>
#include <ctime>

namespace tarvik::takes {

SplitName splitName(const std::string& path, const std::string& defaultExtension)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: in "/tmp/a.b/take" the dot is at 6 and the
    // slash at 8, so the default extension applies.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {path, defaultExtension};
    return {path.substr(0, dot), path.substr(dot + 1)};
}

namespace {

std::string counterText(uint64_t counter)
{
    char text[32];
    // Four digits is a minimum, not a limit: 7 gives "0007" and 12345 stays "12345".
    std::snprintf(text, sizeof(text), "%04llu", static_cast<unsigned long long>(counter));
    return text;
}

std::string channelText(int channel)
{
    // Channel 0 is a real channel and gives "_0"; only negative values leave the suffix out.
    return channel >= 0 ? "_" + std::to_string(channel) : std::string();
}

} // namespace

std::string localStamp()
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d_%H-%M-%S", &local);
    return stamp;
}

std::string numbered(const SplitName& name, uint64_t counter, int channel)
{
    return name.base + "_" + counterText(counter) + channelText(channel) + "." + name.extension;
}

std::string plain(const SplitName& name, int channel)
{
    return name.base + channelText(channel) + "." + name.extension;
}

std::string stamped(const SplitName& name, int64_t counter, int channel)
{
    std::string base = name.base;
    if (counter >= 0)
        base += "_" + counterText(static_cast<uint64_t>(counter));
    base += channelText(channel);
    return base + "_" + localStamp() + "." + name.extension;
}

uint64_t firstFreeCounter(const SplitName& name, uint64_t from, bool perChannel)
{
    uint64_t counter = from;
    // With numbers 1 and 2 on disk and from at 1, the loop stops at 3. Nothing is created here, so
    // the number isn't reserved.
    while (wrap_FileExists(numbered(name, counter, perChannel ? 0 : -1)))
        ++counter;
    return counter;
}

bool isPlainFileName(const std::string& name)
{
    // A NUL inside the string would cut the path short wherever it is passed on as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string userFolder(const std::string& leaf)
{
    std::string data;
    if (!wrap_FindFolder(kFolderApplicationData, kDomainUser, data))
        return {};
    const std::string folder = data + "/Tarvik/Nodlet/" + leaf;
    if (!wrap_FileExists(folder) && !wrap_CreateFolders(folder, true))
        return {};
    return folder;
}

std::string remoteFileName(const std::string& name, const std::string& leaf, const char* who)
{
    // Checking the name before the folder lookup means a refused name never causes a folder to be
    // made.
    if (!isPlainFileName(name)) {
        Log::error("%s: OSC filename_set takes a plain file name, not \"%s\"", who, name.c_str());
        return {};
    }
    const std::string folder = userFolder(leaf);
    if (folder.empty()) {
        Log::error("%s: no folder for %s", who, leaf.c_str());
        return {};
    }
    return folder + "/" + name;
}

} // namespace tarvik::takes
