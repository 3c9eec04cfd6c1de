#pragma once
#include "editor/commands/history/CommandBase.h"
#include "editor/commands/groups/GroupSettings.h"
#include "model/module/look/NodletRect.h"

#include <string>
#include <vector>

namespace tarvik {

class GLObject;

// "Group Selection": the selected modules of the shown group move into a
// new group made at the gesture's place, with the links between them; links
// to modules outside the selection are dropped. The group's properties are
// asked for once, by the first Do; every redo makes the same group (UID,
// name, author, path, version, pins) again. Undo deletes the new group and
// rebuilds the modules in the parent with all their links and exports.
//
// GUI thread only.
class GroupSelectionCommand : public CommandBase {
public:
    // position: the new group's place (scene coordinates), width and
    // height 0. asker: the dialog; empty uses the installed one.
    GroupSelectionCommand(NodletGroup* parent, const std::vector<GLObject*>& selection, NodletInstance* instance,
                          const NodletRect& position, GroupSettingsAsker asker = {});

    bool Do() override;
    bool Undo() override;

    const std::string& getNewGroupUID() const { return newGroupUID_; }
    const std::vector<std::string>& getModuleUIDs() const { return moduleUIDs_; }

private:
    std::string parentUID_;
    std::string newGroupUID_;
    std::vector<std::string> moduleUIDs_;
    std::vector<Link> links_;
    std::vector<Link> linkOrder_;  // the group's links before Do
    PrunedExports pruned_;         // what taking the modules out took, for Undo
    NodletRect position_;
    bool dialogDone_ = false;
    GroupSettings settings_;
    GroupSettingsAsker asker_;
    std::string snapshot_;
};

} // namespace tarvik
