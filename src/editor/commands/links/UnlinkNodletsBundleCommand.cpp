#include "editor/commands/links/UnlinkNodletsBundleCommand.h"

namespace tarvik {

UnlinkNodletsBundleCommand::UnlinkNodletsBundleCommand(NodletGroup* group, const std::vector<Link>& records,
                                                       NodletInstance* instance)
    : LinkBundleCommand(_("Multi-Unlink nodlets"), group, records, instance)
{
}

bool UnlinkNodletsBundleCommand::Do()
{
    markModified();
    return removeLinks(records_, changed_);
}

bool UnlinkNodletsBundleCommand::Undo()
{
    restoreModified();
    if (changed_.empty())
        return undone(findGroup(groupUID_) != nullptr);
    std::vector<Link> made;
    return undone(makeLinks(changed_, made));
}

} // namespace tarvik
