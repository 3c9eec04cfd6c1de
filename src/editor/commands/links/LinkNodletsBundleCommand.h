#pragma once
#include "editor/commands/links/LinkBundleCommand.h"

namespace tarvik {

// "Multi-Link nodlets": makes a bundle of links inside one group, one cable
// per link made. A bundle of which the group accepts nothing is refused (Do
// false, so it never enters the history); undo removes only the links this
// command made.
//
// GUI thread only.
class LinkNodletsBundleCommand : public LinkBundleCommand {
public:
    LinkNodletsBundleCommand(NodletGroup* group, const std::vector<Link>& records, NodletInstance* instance);

    bool Do() override;
    bool Undo() override;
};

} // namespace tarvik
