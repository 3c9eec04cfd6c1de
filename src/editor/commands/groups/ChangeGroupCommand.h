#pragma once
#include "editor/commands/history/CommandBase.h"

namespace tarvik {

// "Change active group": the canvas shows another group (entering a group,
// going to the parent). Undo shows the group that was left. An inner group
// that follows a sync source is listed among the instance's sync sources
// while it is shown; the root group is never listed or unlisted here.
//
// GUI thread only.
class ChangeGroupCommand : public CommandBase {
public:
    // A null group leaves its UID empty: a command without a group left
    // cannot be undone.
    ChangeGroupCommand(NodletGroup* groupLeft, NodletGroup* groupEntered, NodletInstance* instance);

    bool Do() override;
    bool Undo() override;

private:
    bool show(const std::string& targetUID);

    std::string fromUID_;
    std::string toUID_;
};

} // namespace tarvik
