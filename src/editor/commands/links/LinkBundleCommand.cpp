#include "editor/commands/links/LinkBundleCommand.h"

#include "editor/commands/history/SelectionSnapshot.h"
#include "model/groups/NodletGroup.h"

namespace tarvik {

LinkBundleCommand::LinkBundleCommand(const wxString& name, NodletGroup* group, const std::vector<Link>& records,
                                     NodletInstance* instance)
    : CommandBase(name, instance), groupUID_(group ? group->uidRef() : std::string()), records_(records)
{
}

bool LinkBundleCommand::makeLinks(const std::vector<Link>& records, std::vector<Link>& made)
{
    made.clear();
    NodletGroup* group = findGroup(groupUID_);
    if (!group || records.empty())
        return false;
    for (const Link& link : records) {
        // The group refuses a duplicate itself; checked here so that a
        // record met twice in one bundle is remembered once.
        if (containsLink(group->getLinks(), link) || !group->linkNodlets(link, true))
            continue;
        made.push_back(link);
        createCable(link, group);
    }
    if (made.empty())
        return false;
    requestRedraw();
    return true;
}

bool LinkBundleCommand::removeLinks(const std::vector<Link>& records, std::vector<Link>& removed)
{
    removed.clear();
    NodletGroup* group = findGroup(groupUID_);
    if (!group)
        return false;
    bool cableRemoved = false;
    for (const Link& link : records) {
        if (containsLink(group->getLinks(), link) && group->unlinkNodlets(link, true))
            removed.push_back(link);
        cableRemoved = removeCable(link) || cableRemoved;
    }
    if (cableRemoved)
        requestRedraw();
    return true;
}

} // namespace tarvik
