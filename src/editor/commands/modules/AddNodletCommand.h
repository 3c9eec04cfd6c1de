#pragma once
#include "editor/commands/history/CommandBase.h"

namespace tarvik {

// "Add nodlet": puts one freshly made module into a group. The first Do
// initialises it for the group's DSP settings, applies its type's default
// preset, adds, acquires and registers it, gives it a body and starts it
// while the patch plays. Undo keeps the module's document (in memory) and
// deletes it; redo builds it again from that document, with its UID, links,
// presets and open window.
//
// A module whose initialisation fails is deleted by the failed Do: it was
// never added, so nothing keeps its UID, device or window.
//
// GUI thread only.
class AddNodletCommand : public CommandBase {
public:
    // Takes the module over: a module that no Do added is deleted with the
    // command. modifiedBefore: the patch's modified flag from before the
    // module was made (making it may set the flag); -1 reads it now.
    AddNodletCommand(NodletGroup* group, Nodlet* module, NodletInstance* instance, int32_t modifiedBefore = -1);
    ~AddNodletCommand() override;

    bool Do() override;
    bool Undo() override;

    // Applies the type's default preset: "<first application folder>/presets/
    // default/<type id>.nprs", else the same under the setting
    // "Application.baseDir"; the first preset is selected. Nothing for a
    // module without presets.
    static void loadDefaultPreset(Nodlet* module);

    const std::string& getModuleUID() const { return moduleUID_; }
    const std::string& getSnapshot() const { return snapshot_; }

private:
    bool firstDo(NodletGroup* group);
    bool rebuild(NodletGroup* group);

    std::string groupUID_;
    std::string moduleUID_;
    Nodlet* module_;  // a mark that the module exists; not owned
    bool initialised_ = false;
    std::string snapshot_;
    // The module's links when it was undone: the single-module load builds
    // the module only, so redo makes them again.
    std::vector<Link> links_;
};

} // namespace tarvik
