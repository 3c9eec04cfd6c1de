#pragma once
#include "editor/commands/links/LinkBundleCommand.h"

namespace tarvik {

// "Multi-Unlink nodlets": removes a bundle of links of one group with their
// cables; an empty bundle succeeds and changes nothing but the modified
// flag. Undo makes again only the links this command removed, in the places
// they had in the group's list (so a save after the undo writes the same
// bytes), and fails when none of them can be made.
//
// GUI thread only.
class UnlinkNodletsBundleCommand : public LinkBundleCommand {
public:
    UnlinkNodletsBundleCommand(NodletGroup* group, const std::vector<Link>& records, NodletInstance* instance);

    bool Do() override;
    bool Undo() override;

private:
    std::vector<Link> orderBefore_;  // the group's links before the last Do
};

} // namespace tarvik
