#include "editor/commands/links/LinkBundleCommand.h"

#include "editor/commands/history/SelectionSnapshot.h"
#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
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
    // The engine compiles the patch once for the whole bundle.
    GraphChangeHold hold(getInstance());
    for (const Link& link : records) {
        // The group refuses a duplicate itself; checked here so that a
        // record met twice in one bundle is remembered once.
        if (group->hasLink(link) || !group->linkNodlets(link, true))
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
    std::vector<Link> present;
    for (const Link& link : records)
        if (group->hasLink(link))
            present.push_back(link);
    {
        // One compilation and one pass over the group's links for the bundle.
        GraphChangeHold hold(getInstance());
        group->unlinkNodlets(present, true);
    }
    LinkGathering gathering(removed);
    for (const Link& link : present)
        if (!group->hasLink(link))
            gathering.add(link);
    if (removeCables(records) > 0)
        requestRedraw();
    return true;
}

} // namespace tarvik
