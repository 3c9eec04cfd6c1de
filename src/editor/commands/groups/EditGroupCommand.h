#pragma once
#include "editor/commands/history/CommandBase.h"
#include "editor/commands/groups/GroupSettings.h"
#include "model/module/PinInfo.h"

#include <string>
#include <vector>

namespace tarvik {

// "Edit group properties": name, author, display path and version of a
// group and, for any group but the root, its connector counts. The dialog
// runs once, in the first Do. A cable keeps its place when a pin of the
// same signal type and index within that type still exists, inside and
// outside the group, and so does a pin's name; Undo brings back the old
// pins, names and every cable.
//
// GUI thread only.
class EditGroupCommand : public CommandBase {
public:
    EditGroupCommand(NodletGroup* group, NodletInstance* instance, GroupSettingsAsker asker = {});

    bool Do() override;
    bool Undo() override;

    // For each old pin the index of the new pin of the same type and index
    // within that type, or -1.
    static std::vector<int32_t> indexMap(const std::vector<PinInfo>& oldPins, const std::vector<PinInfo>& newPins);
    // The outer links of one direction (0: the group listens, 1: it
    // produces) moved to the new pins; links to dropped pins are left out.
    static void remapBoundaryLinks(NodletGroup* group, const std::vector<PinInfo>& oldPins,
                                   const std::vector<PinInfo>& newPins, const std::vector<Link>& outerLinks,
                                   std::vector<Link>& out, int32_t direction);

private:
    // Texts and version of the settings.
    void applyTexts(NodletGroup* group, const GroupSettings& to, const GroupSettings& from) const;
    static void setEnabledInside(NodletGroup* group, bool on);
    void reshow() const;

    std::string groupUID_;
    bool root_ = false;
    bool dialogDone_ = false;
    GroupSettings old_;
    GroupSettings new_;
    GroupSettingsAsker asker_;
    std::vector<Link> outerLinks_;
    std::vector<Link> innerLinks_;
    std::vector<PinInfo> oldInputs_;
    std::vector<PinInfo> oldOutputs_;
    std::vector<Link> remappedOuter_;
    std::vector<Link> remappedInner_;
    // The owner's and the group's links as they were before Do.
    std::vector<Link> ownerOrder_;
    std::vector<Link> groupOrder_;
};

} // namespace tarvik
