#pragma once
#include "editor/commands/links/LinkBundleCommand.h"

namespace tarvik {

// "Multi-Unlink nodlets": removes a bundle of links of one group with their
// cables; an empty bundle succeeds and changes nothing but the modified
// flag. Undo makes again only the links this command removed, and fails
// when none of them can be made.
//
// GUI thread only.
class UnlinkNodletsBundleCommand : public LinkBundleCommand {
public:
    UnlinkNodletsBundleCommand(NodletGroup* group, const std::vector<Link>& records, NodletInstance* instance);

    bool Do() override;
    bool Undo() override;
};

} // namespace tarvik
