/*
 * Finds the data folder of a domain and builds two things in it: the product's folder tree and the
 * link to the device bundle. Both installers start from supportFolder, create a missing user data
 * folder themselves, and give up quietly at the first level that cannot be made. Existing folders
 * are kept, so both can run at every start.
 */
#include "app/AppFolders.h"

#include "platform/folders/Folders.h"
#include "platform/folders/PStandardFolders.h"
#include "util/Log.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

bool isFolder(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes folder/name when missing; true when it was made now.
bool makeFolder(const std::string& folder, const std::string& name, bool copyOwner)
{
    const std::string path = folder + "/" + name;
    if (wrap_FileExists(path))
        return false;
    // A failed mkdir returns false just like an existing path. Callers that need the folder
    // therefore test for it before calling, so that false can only mean failure.
    if (mkdir(path.c_str(), 0755) != 0)
        return false;
    if (copyOwner)
        wrap_fixFilePermission(folder, name);
    return true;
}

} // namespace

std::string AppFolders::supportFolder(int domain)
{
    // Returned without a check, so it may not exist yet; the shared folder found below always
    // exists and is writable.
    if (domain == 0)
        return PUserDataFolder();
    if (domain != 1)
        return std::string();
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    // An unset and an empty variable both give the default list. In ":data:/opt/share" the empty
    // and the relative entry are skipped and /opt/share is the first candidate.
    std::istringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    std::string folder;
    while (std::getline(list, folder, ':'))
        if (!folder.empty() && folder[0] == '/' && isFolder(folder) && access(folder.c_str(), W_OK) == 0)
            return folder;
    return std::string();
}

void AppFolders::createUserFolders(int domain, std::array<std::string, 3>& appFolders)
{
    // The domain is also the index into the three entries of appFolders.
    if (domain < 0 || domain > 2)
        return;
    const std::string support = supportFolder(domain);
    // A fresh account has no user data folder yet: it is the program's to
    // make (private, as the desktop's own would be).
    if (domain == 0 && !support.empty() && support[0] == '/' && !isFolder(support)) {
        // Errors are ignored here because the isFolder test below decides. Only the last folder is
        // set to owner-only access; parents created on the way keep their default mode.
        std::error_code ignored;
        std::filesystem::create_directories(support, ignored);
        std::filesystem::permissions(support, std::filesystem::perms::owner_all, ignored);
    }
    if (support.empty() || !isFolder(support))
        return;
    const bool copyOwner = domain != 0;
    const std::string maker = support + "/" + kMaker;
    if (!wrap_FileExists(maker) && !makeFolder(support, kMaker, copyOwner))
        return;
    const std::string product = maker + "/" + kProduct;
    if (!wrap_FileExists(product) && !makeFolder(maker, kProduct, copyOwner))
        return;
    // Set only once both levels exist. The returns above leave the entry as the caller passed it,
    // so it should come in empty.
    appFolders[size_t(domain)] = product;
    makeFolder(product, "Skins", copyOwner);
    makeFolder(product, "groups", copyOwner);
    // The default folder is tied to making presets now: if a user deletes it later, it does not
    // come back at the next start.
    if (makeFolder(product, "presets", copyOwner))
        makeFolder(product + "/presets", "default", copyOwner);
    if (domain == 0)
        makeFolder(product, "Temp", false);
}

void AppFolders::installReWireDevice(int domain, const std::string& resourcesDir)
{
    if (domain != 0 && domain != 1)
        return;
    const std::string support = supportFolder(domain);
    // A fresh account has no user data folder yet: it is the program's to
    // make (private, as the desktop's own would be).
    if (domain == 0 && !support.empty() && support[0] == '/' && !isFolder(support)) {
        std::error_code ignored;
        std::filesystem::create_directories(support, ignored);
        std::filesystem::permissions(support, std::filesystem::perms::owner_all, ignored);
    }
    if (support.empty() || !isFolder(support))
        return;
    const std::string vendor = support + "/Propellerhead Software";
    if (!isFolder(vendor) && mkdir(vendor.c_str(), 0755) != 0)
        return;
    wrap_fixFilePermission(support, "Propellerhead Software");
    const std::string rewire = vendor + "/ReWire";
    if (!isFolder(rewire) && mkdir(rewire.c_str(), 0755) != 0)
        return;
    wrap_fixFilePermission(vendor, "ReWire");

    const std::string link = rewire + "/" + kDeviceBundle;
    const std::string target = resourcesDir + "/ReWireUB/" + kDeviceBundle;
    struct stat st{};
    // lstat looks at the link itself, so a link whose target is gone is found too and can be
    // replaced.
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            Log::error("is not an alias?!");
            return;
        }
        // Tested before the unlink below, so that an old link stays when there is no bundle to
        // point to.
        if (resourcesDir.empty() || !wrap_FileExists(target))
            return;
        // realpath gives null for a dangling link, which then counts as not current. Both results
        // are allocated by the call and must be freed; free accepts null.
        char* resolvedLink = realpath(link.c_str(), nullptr);
        char* resolvedTarget = realpath(target.c_str(), nullptr);
        const bool current = resolvedLink && resolvedTarget && std::string(resolvedLink) == resolvedTarget;
        free(resolvedLink);
        free(resolvedTarget);
        if (current)
            return;
        // symlink does not overwrite an existing name, so the old link has to go first.
        unlink(link.c_str());
    }
    Log::info("ReWire device files not found in Application Support, adding them %d", domain);
    if (resourcesDir.empty() || !wrap_FileExists(target))
        return;
    if (symlink(target.c_str(), link.c_str()) == 0)
        wrap_fixFilePermission(rewire, kDeviceBundle);
}

} // namespace tarvik
