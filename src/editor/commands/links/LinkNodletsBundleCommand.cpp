/*
 * Do hands the whole bundle to makeLinks, and Undo passes removeLinks only changed_, the links
 * that Do really made, so records the group refused are not touched on the way back.
 */
#include "editor/commands/links/LinkNodletsBundleCommand.h"

namespace tarvik {

LinkNodletsBundleCommand::LinkNodletsBundleCommand(NodletGroup* group, const std::vector<Link>& records,
                                                   NodletInstance* instance)
    : LinkBundleCommand(_("Multi-Link nodlets"), group, records, instance)
{
}

bool LinkNodletsBundleCommand::Do()
{
    markModified();
    return makeLinks(records_, changed_);
}

bool LinkNodletsBundleCommand::Undo()
{
    restoreModified();
    std::vector<Link> removed;
    return undone(removeLinks(changed_, removed));
}

} // namespace tarvik
