#pragma once
#include "editor/commands/history/CommandBase.h"

#include <memory>

namespace tarvik {

// "Insert Layout": moves every module of a loaded patch (its root group,
// which the command owns) into the group the canvas shows, links them there
// as in the file and leaves them selected. Undo moves them back into the
// loaded group, so that redo needs no file; the modules keep their UIDs
// and their OSC routes throughout. The loaded group goes with the command, with whatever it
// still holds.
//
// GUI thread only.
class MergeGroupCommand : public CommandBase {
public:
    MergeGroupCommand(std::unique_ptr<NodletGroup> layout, NodletInstance* instance);
    ~MergeGroupCommand() override;

    bool Do() override;
    bool Undo() override;

    NodletGroup* getLayout() const { return layout_.get(); }
    const std::vector<std::string>& getModuleUIDs() const { return moduleUIDs_; }

private:
    std::string targetUID_;
    std::unique_ptr<NodletGroup> layout_;
    std::vector<std::string> moduleUIDs_;
    std::vector<Link> links_;
};

} // namespace tarvik
