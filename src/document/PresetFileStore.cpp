/*
 * Hands the presets file commands on to PresetSerializer through one process-wide store, which
 * install() and uninstall() put in and take out of PresetFiles.
 */
#include "document/PresetFileStore.h"

#include "document/PresetSerializer.h"
#include "platform/folders/Folders.h"

namespace tarvik {

namespace {

PresetFileStore& store()
{
    static PresetFileStore instance;
    return instance;
}

} // namespace

void PresetFileStore::savePresetsToFile(Nodlet& module, const std::string& path)
{
    // The slash keeps a sibling out: with folder "/a/presets", "/a/presets2/x.nprs" does not
    // match. Folders elsewhere are not created.
    const std::string folder = PresetFiles::presetsFolder();
    if (!folder.empty() && path.compare(0, folder.size() + 1, folder + "/") == 0 && !wrap_FileExists(folder))
        wrap_CreateFolders(folder, true);
    PresetSerializer::savePresetsToFile(module, path);
}

bool PresetFileStore::presetsBelongsToNodlet(Nodlet& module, const std::string& path)
{
    return PresetSerializer::presetsBelongsToNodlet(module, path);
}

bool PresetFileStore::loadPresetsFromFile(Nodlet& module, const std::string& path)
{
    PresetSerializer serializer;
    return serializer.loadPresetsFromFile(module, path);
}

void PresetFileStore::install()
{
    PresetFiles::install(&store());
}

void PresetFileStore::uninstall()
{
    // Another implementation installed in the meantime stays in place.
    if (PresetFiles::installed() == &store())
        PresetFiles::install(nullptr);
}

} // namespace tarvik
