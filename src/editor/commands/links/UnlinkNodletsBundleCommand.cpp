/*
 * Removes the bundle through removeLinks and remakes it through makeLinks, with changed_ carrying
 * the removed records from Do to Undo.
 */
#include "editor/commands/links/UnlinkNodletsBundleCommand.h"

#include "model/groups/NodletGroup.h"

namespace tarvik {

UnlinkNodletsBundleCommand::UnlinkNodletsBundleCommand(NodletGroup* group, const std::vector<Link>& records,
                                                       NodletInstance* instance)
    : LinkBundleCommand(_("Multi-Unlink nodlets"), group, records, instance)
{
}

bool UnlinkNodletsBundleCommand::Do()
{
    markModified();
    NodletGroup* group = findGroup(groupUID_);
    // Copied before the unlinking, since the list no longer shows afterwards where the removed
    // links stood.
    orderBefore_ = group ? group->getLinks() : std::vector<Link>();
    return removeLinks(records_, changed_);
}

bool UnlinkNodletsBundleCommand::Undo()
{
    restoreModified();
    // makeLinks returns false for an empty list, so a Do that removed nothing is undone here,
    // needing only the group.
    if (changed_.empty())
        return undone(findGroup(groupUID_) != nullptr);
    std::vector<Link> made;
    const bool ok = makeLinks(changed_, made);
    if (NodletGroup* group = findGroup(groupUID_); ok && group)
        group->orderLinksAs(orderBefore_);
    return undone(ok);
}

} // namespace tarvik
