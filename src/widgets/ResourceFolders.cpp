/*
 * Resolves the application and resources folders, letting overrides set at run time win over the
 * normal lookup. Nothing is cached apart from the overrides, so a set or reset shows in the next
 * call.
 */
#include "widgets/ResourceFolders.h"

#include "platform/bundle/PBundle.h"
#include "platform/folders/Folders.h"

#include <cstdlib>
#include <optional>

namespace tarvik {

namespace {

// A set optional counts even when its string is empty, so an override can also mean no folder.
struct Overrides {
    std::optional<std::array<std::string, ResourceFolders::kApplicationFolderCount>> application;
    std::optional<std::string> resources;
};

Overrides& overrides()
{
    static Overrides o;
    return o;
}

// A base of /a gives /a/Tarvik/Nodlet; a failed or empty lookup gives an empty string, not a path
// at the root.
std::string productFolder(int32_t domain)
{
    std::string base;
    if (!wrap_FindFolder(kFolderApplicationData, domain, base) || base.empty())
        return {};
    return base + "/Tarvik/Nodlet";
}

} // namespace

std::string ResourceFolders::applicationFolder(int index)
{
    if (index < 0 || index >= kApplicationFolderCount)
        return {};
    if (overrides().application)
        return (*overrides().application)[index];
    switch (index) {
    case 0:
        return productFolder(kDomainUser);
    case 1:
        return productFolder(kDomainLocal);
    default:
        return {};
    }
}

std::string ResourceFolders::resourcesFolder()
{
    if (overrides().resources)
        return *overrides().resources;
    // An empty variable counts as unset; any other value is returned without checking that the
    // folder exists.
    if (const char* env = std::getenv("NODLET_RESOURCES"); env && *env)
        return env;
    const std::string beside = PBundle::executableFolder() + "/resources";
    // Looking for Skins inside keeps an unrelated or incomplete resources folder from hiding the
    // fallback below.
    if (wrap_FileExists(beside + "/Skins"))
        return beside;
    return NODLET_SOURCE_RESOURCES;
}

void ResourceFolders::setApplicationFolders(const std::array<std::string, kApplicationFolderCount>& folders)
{
    overrides().application = folders;
}

void ResourceFolders::setResourcesFolder(const std::string& folder)
{
    overrides().resources = folder;
}

void ResourceFolders::reset()
{
    overrides() = Overrides{};
}

} // namespace tarvik
