#pragma once
#include "model/presets/PresetFiles.h"

namespace tarvik {

// The presets files of the module commands "presets_save" and
// "presets_load", read and written by PresetSerializer. install() makes the
// process-wide store the one the commands use (start-up); the presets folder
// is made when a file is first saved into it.
//
// Main thread, like the commands.
class PresetFileStore : public PresetFiles {
public:
    void savePresetsToFile(Nodlet& module, const std::string& path) override;
    bool presetsBelongsToNodlet(Nodlet& module, const std::string& path) override;
    bool loadPresetsFromFile(Nodlet& module, const std::string& path) override;

    // Installs the one store (idempotent); uninstall() takes it out again.
    static void install();
    static void uninstall();
};

} // namespace tarvik
