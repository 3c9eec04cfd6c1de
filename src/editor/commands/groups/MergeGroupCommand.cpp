/*
 * Carries the modules of a loaded layout into a group of the open patch and back, as the same
 * objects throughout. Do empties the layout into the target and makes the links there; Undo takes
 * the modules out and rebuilds the layout, links included, so that the next Do starts from the
 * same state. Both directions note the OSC routes before the first removal and add them again
 * after the last module has moved.
 */
#include "editor/commands/groups/MergeGroupCommand.h"

#include "editor/commands/history/CommandCanvas.h"
#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "model/parameters/ParameterPool.h"
#include "osc/client/OSCClient.h"

#include <utility>

namespace tarvik {

namespace {

using MergedRoutes = std::vector<std::pair<std::string, int32_t>>;

// Taking a module out of its group drops its OSC routes: the routes of the
// modules moved are kept over the move and made again once they are in.
MergedRoutes routesOfMerged(const std::vector<std::string>& uids)
{
    // One entry for each pair of module and server, so a module routed to two servers gives two.
    // Without a client the list is empty and nothing is routed again.
    MergedRoutes routes;
    OSCClient* client = OSCClient::existing();
    if (!client)
        return routes;
    std::vector<int32_t> servers;
    client->getServers(servers);
    for (const std::string& uid : uids)
        for (int32_t id : servers)
            if (client->isRouted(uid, id))
                routes.emplace_back(uid, id);
    return routes;
}

void routeMergedAgain(const MergedRoutes& routes)
{
    if (OSCClient* client = OSCClient::existing())
        for (const auto& [uid, id] : routes)
            client->addRoute(uid, id);
}

} // namespace

MergeGroupCommand::MergeGroupCommand(std::unique_ptr<NodletGroup> layout, NodletInstance* instance)
    : CommandBase(_("Insert Layout"), instance), layout_(std::move(layout))
{
    // The target is settled here, when the command is made. A later redo inserts into this group
    // even if the canvas shows another one by then.
    CommandCanvas* c = canvas();
    NodletGroup* shown = c ? c->shownGroup() : nullptr;
    if (shown)
        targetUID_ = shown->uidRef();
}

// Defined here, where NodletGroup is a complete type, as deleting it through the unique_ptr
// requires.
MergeGroupCommand::~MergeGroupCommand() = default;

bool MergeGroupCommand::Do()
{
    markModified();
    std::vector<std::string> uids;
    if (layout_)
        layout_->getChildUIDs(uids);
    NodletGroup* target = findGroup(targetUID_);
    if (!target || !layout_)
        return false;
    // Stored only after the checks, so a Do that fails leaves the lists of an earlier run alone.
    moduleUIDs_ = uids;
    links_ = layout_->getLinks();
    const MergedRoutes routes = routesOfMerged(moduleUIDs_);
    // The engine compiles the patch once for the whole layout.
    GraphChangeHold hold(getInstance());
    // The layout's links are undone in one pass over its list, so that no
    // module's removal searches them.
    layout_->unlinkNodlets(links_, true);
    for (const std::string& uid : moduleUIDs_) {
        Nodlet* module = layout_->removeNodlet(uid, true, true);
        if (!module)
            continue;
        // A nested group keeps a pointer to its parent, which has to follow it into the target.
        if (auto* inner = dynamic_cast<NodletGroup*>(module))
            inner->setParentGroup(target);
        target->addNodlet(module);
        registerModule(module);
        markInserted(createBody(module, 100.0));
    }
    // Links wait until all modules have moved, since both ends must be in the target. A cable is
    // drawn only for a link the target accepted.
    for (const Link& link : links_)
        if (target->linkNodlets(link, true))
            markInserted(createCable(link, target));
    routeMergedAgain(routes);
    requestRedraw();
    return true;
}

bool MergeGroupCommand::Undo()
{
    restoreModified();
    NodletGroup* target = findGroup(targetUID_);
    if (!target || !layout_)
        return undone(false);
    const MergedRoutes routes = routesOfMerged(moduleUIDs_);
    GraphChangeHold hold(getInstance());
    for (Nodlet* module : detachModules(target, moduleUIDs_, links_)) {
        const std::string uid = module->getUID();
        module->hideGUI();
        auto* inner = dynamic_cast<NodletGroup*>(module);
        // A group is unregistered through unregisterGroup, any other module as a single source.
        if (inner)
            ParameterPool::instance()->unregisterGroup(inner, true);
        else
            ParameterPool::instance()->unregisterSource(module);
        target->removeNodlet(uid, true, true);
        layout_->addNodlet(module);
        if (inner)
            inner->setParentGroup(layout_.get());
    }
    // The layout must hold its links again, because the next Do reads links_ from it.
    for (const Link& link : links_)
        layout_->linkNodlets(link, true);
    routeMergedAgain(routes);
    requestRedraw();
    return undone(true);
}

} // namespace tarvik
