/*
 * Keeps the one installed store in an atomic pointer and turns names from outside into paths in
 * the presets folder, writing the path only on success.
 */
#include "model/presets/PresetFiles.h"

#include "platform/folders/Folders.h"

#include <atomic>

namespace tarvik {

namespace {

std::atomic<PresetFiles*> currentStore{nullptr};

constexpr const char* kExtension = ".nprs";

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

void PresetFiles::install(PresetFiles* s)
{
    currentStore.store(s, std::memory_order_release);
}

PresetFiles* PresetFiles::installed()
{
    return currentStore.load(std::memory_order_acquire);
}

std::string PresetFiles::presetsFolder()
{
    std::string base;
    if (!wrap_FindFolder(kFolderApplicationData, kDomainUser, base) || base.empty())
        return std::string();
    return base + "/Tarvik/Nodlet/presets";
}

bool PresetFiles::resolveFileName(const std::string& name, std::string& path)
{
    if (name.empty() || name.size() > 255 || name.front() == '.')
        return false;
    // Read as unsigned, so that UTF-8 bytes from 0x80 up are not negative and do not fail the c <
    // 0x20 test.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    std::string file = name;
    if (!endsWith(file, kExtension))
        file += kExtension;
    // Checked again because the extension adds five bytes: a bare name of 252 bytes would become
    // 257.
    if (file.size() > 255)
        return false;
    const std::string folder = presetsFolder();
    if (folder.empty())
        return false;
    path = folder + "/" + file;
    return true;
}

} // namespace tarvik
