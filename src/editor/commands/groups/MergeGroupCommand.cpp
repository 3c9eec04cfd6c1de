#include "editor/commands/groups/MergeGroupCommand.h"

#include "editor/commands/history/CommandCanvas.h"
#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "model/parameters/ParameterPool.h"

namespace tarvik {

MergeGroupCommand::MergeGroupCommand(std::unique_ptr<NodletGroup> layout, NodletInstance* instance)
    : CommandBase(_("Insert Layout"), instance), layout_(std::move(layout))
{
    CommandCanvas* c = canvas();
    NodletGroup* shown = c ? c->shownGroup() : nullptr;
    if (shown)
        targetUID_ = shown->uidRef();
}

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
    moduleUIDs_ = uids;
    links_ = layout_->getLinks();
    // The engine compiles the patch once for the whole layout.
    GraphChangeHold hold(getInstance());
    // The layout's links are undone in one pass over its list, so that no
    // module's removal searches them.
    layout_->unlinkNodlets(links_, true);
    for (const std::string& uid : moduleUIDs_) {
        Nodlet* module = layout_->removeNodlet(uid, true, true);
        if (!module)
            continue;
        if (auto* inner = dynamic_cast<NodletGroup*>(module))
            inner->setParentGroup(target);
        target->addNodlet(module);
        registerModule(module);
        markInserted(createBody(module, 100.0));
    }
    for (const Link& link : links_)
        if (target->linkNodlets(link, true))
            markInserted(createCable(link, target));
    requestRedraw();
    return true;
}

bool MergeGroupCommand::Undo()
{
    restoreModified();
    NodletGroup* target = findGroup(targetUID_);
    if (!target || !layout_)
        return undone(false);
    GraphChangeHold hold(getInstance());
    for (Nodlet* module : detachModules(target, moduleUIDs_, links_)) {
        const std::string uid = module->getUID();
        module->hideGUI();
        auto* inner = dynamic_cast<NodletGroup*>(module);
        if (inner)
            ParameterPool::instance()->unregisterGroup(inner, true);
        else
            ParameterPool::instance()->unregisterSource(module);
        target->removeNodlet(uid, true, true);
        layout_->addNodlet(module);
        if (inner)
            inner->setParentGroup(layout_.get());
    }
    for (const Link& link : links_)
        layout_->linkNodlets(link, true);
    requestRedraw();
    return undone(true);
}

} // namespace tarvik
