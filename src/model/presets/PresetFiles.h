#pragma once
#include <string>

namespace tarvik {

class Nodlet;

// Presets files (".nprs") of the module commands "QXN_presets_save" and
// "QXN_presets_load". The document layer, which reads and writes the files,
// installs itself as the store; the commands only ever hand it a path that
// stayed inside the presets folder. Main thread.
class PresetFiles {
public:
    virtual ~PresetFiles() = default;

    // Writes the module's presets, replacing the file.
    virtual void savePresetsToFile(Nodlet& module, const std::string& path) = 0;
    // True when the file holds presets of the module's type.
    virtual bool presetsBelongsToNodlet(Nodlet& module, const std::string& path) = 0;
    // Replaces the module's presets by the file's once the whole file has
    // been read (without changing the current one): true then; false, with
    // the presets untouched, for a file that cannot be read.
    virtual bool loadPresetsFromFile(Nodlet& module, const std::string& path) = 0;

    // Not owned; null while no document layer is there (the commands then
    // do nothing).
    static void install(PresetFiles* store);
    static PresetFiles* installed();

    // <user application data>/Tarvik/Nodlet/presets, or empty when the
    // system has no application-data folder.
    static std::string presetsFolder();

    // Where a presets file name received from outside may live: a plain name
    // (no "/" or "\", not "." or "..", not hidden, no control characters, at
    // most 255 bytes) inside the presets folder; ".nprs" is appended when the
    // name lacks it. False for anything else; the path is then untouched.
    static bool resolveFileName(const std::string& name, std::string& path);
};

} // namespace tarvik
