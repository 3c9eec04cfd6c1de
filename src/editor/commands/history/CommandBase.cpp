#include "editor/commands/history/CommandBase.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/Scene.h"
#include "editor/commands/history/CommandCanvas.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "engine/NodletInstance.h"
#include "engine/services/CanvasLink.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"

namespace tarvik {

CommandBase::CommandBase(const wxString& name, NodletInstance* instance)
    : wxCommand(true, name), instance_(instance), savedModified_(instance ? instance->getModifiedFlag() : 0)
{
}

bool CommandBase::Do()
{
    markModified();
    return true;
}

bool CommandBase::Undo()
{
    restoreModified();
    return true;
}

void CommandBase::markModified()
{
    if (instance_)
        instance_->setModifiedFlag(1);
}

void CommandBase::restoreModified()
{
    if (instance_)
        instance_->setModifiedFlag(savedModified_);
}

NodletGroup* CommandBase::findGroup(const std::string& uid)
{
    return uid.empty() ? nullptr : dynamic_cast<NodletGroup*>(findNodletByUID(uid));
}

void CommandBase::registerModule(Nodlet* module)
{
    if (!module)
        return;
    if (auto* group = dynamic_cast<NodletGroup*>(module))
        ParameterPool::instance()->registerGroup(group, true);
    else
        ParameterPool::instance()->registerSource(module);
}

void CommandBase::reopenWindows(const std::vector<Nodlet*>& modules)
{
    for (Nodlet* module : modules) {
        Parameter* open = module ? module->getParameter(Nodlet::ParamOpenUI) : nullptr;
        if (!open)
            continue;
        module->setParameterBool(open, true);
        module->fireParameterUpdate(open, true);
    }
}

CommandCanvas* CommandBase::canvas() const
{
    return instance_ ? dynamic_cast<CommandCanvas*>(instance_->getCanvas()) : nullptr;
}

Scene* CommandBase::scene() const
{
    CommandCanvas* c = canvas();
    return c ? c->commandScene() : nullptr;
}

Scene* CommandBase::sceneShowing(const NodletGroup* group) const
{
    Scene* s = scene();
    return s && group && s->getGroup() == group ? s : nullptr;
}

void CommandBase::requestRedraw() const
{
    if (CommandCanvas* c = canvas())
        c->requestFullRedraw();
}

bool CommandBase::removeCable(const Link& link) const
{
    Scene* s = scene();
    Cable* cable = s ? s->findCable(link) : nullptr;
    if (!cable)
        return false;
    delete s->removeChild(cable);
    return true;
}

void CommandBase::removeBodies(Nodlet* module) const
{
    Scene* s = scene();
    if (!s || !module)
        return;
    std::vector<Body*> bodies;
    s->findBodies(s->getChildren().begin(), s->getChildren().end(), module, bodies);
    for (Body* body : bodies)
        delete s->removeChild(body);
}

void CommandBase::removeModule(Nodlet* module) const
{
    if (!module)
        return;
    removeBodies(module);
    module->release();
    NodletGroup* group = module->getParentGroup();
    Nodlet* removed = group ? group->removeNodlet(module->uidRef(), true, true) : module;
    // A module its group keeps (a refused unlink) is not deleted under it.
    if (removed)
        delete removed;
}

Body* CommandBase::createBody(Nodlet* module, double width) const
{
    Scene* s = module ? sceneShowing(module->getParentGroup()) : nullptr;
    if (!s)
        return nullptr;
    NodletRect place = module->getGeometry(0);
    CommandCanvas* c = canvas();
    double scale = c ? c->commandBackingScale() : 1.0;
    return Body::create(s, module, Vec3f{place.x, place.y, 0.0f}, width, 20.0 * scale);
}

Cable* CommandBase::createCable(const Link& link, const NodletGroup* group) const
{
    Scene* s = sceneShowing(group);
    if (!s)
        return nullptr;
    auto* cable = new Cable(s, link);
    if (cable->isValid())
        return cable;
    delete s->removeChild(cable);
    return nullptr;
}

void CommandBase::restoreSnapshot(const std::string& snapshot, NodletGroup* group,
                                  std::vector<std::string>& moduleUIDs, std::vector<Link>& links,
                                  const std::vector<Link>& linkOrder) const
{
    SelectionSnapshot::Loaded loaded = SelectionSnapshot::load(snapshot, group, instance_, false);
    links.clear();
    moduleUIDs.clear();
    for (const std::string& uid : loaded.added) {
        Nodlet* module = group->getNodlet(uid);
        registerModule(module);
        createBody(module, 30.0);
        moduleUIDs.push_back(uid);
    }
    for (const Link& link : loaded.addedLinks) {
        createCable(link, group);
        links.push_back(link);
    }
    group->orderLinksAs(linkOrder);
    reopenWindows(loaded.windows);
}

void CommandBase::markInserted(Cable* cable)
{
    if (!cable)
        return;
    cable->setSelected(true);
    for (GLObject* child : cable->getChildren())
        child->setSelected(true);
    for (Connector* end : {cable->source, cable->target})
        if (end && !end->fixed)
            end->setHover(true);
}

void CommandBase::markInserted(Body* body)
{
    if (!body)
        return;
    body->setSelected(true);
    for (GLObject* child : body->getChildren())
        child->setSelected(true);
}

} // namespace tarvik
