/*
 * Names media files for display through one process-wide function pointer, which is stored with
 * release and read with acquire order, so a thread that sees the lookup also sees what was set up
 * before it.
 */
#include "files/media/MediaFile.h"

#include "platform/folders/Folders.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<MediaFile::NameLookup> nameLookup{nullptr};
}

MediaFile::~MediaFile() = default;

void MediaFile::installNameLookup(NameLookup lookup)
{
    nameLookup.store(lookup, std::memory_order_release);
}

MediaFile::NameLookup MediaFile::installedNameLookup()
{
    return nameLookup.load(std::memory_order_acquire);
}

std::string MediaFile::poolName(const std::string& path)
{
    if (NameLookup lookup = nameLookup.load(std::memory_order_acquire))
        return lookup(path);
    // Without a lookup two files of the same name in different folders get the same text.
    std::string name;
    wrap_FilenameFilename(path, name, false);
    return name;
}

} // namespace tarvik
