/*
 * Gives editing commands their shared steps: keeping the modified flag, taking modules and links
 * off the scene and out of the model, and putting them back from a snapshot. For a removal,
 * prunedExportsOf has to run while the modules are still in their group; for an undo,
 * restoreExports has to run after they are back, because it finds its targets by UID. The scene
 * helpers go through canvas and scene and do nothing when either is missing, so the model is
 * edited the same way with or without a view.
 */
#include "editor/commands/history/CommandBase.h"

#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/SortedSet.h"
#include "editor/commands/history/CommandCanvas.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "engine/NodletInstance.h"
#include "engine/services/CanvasLink.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"
#include "model/presets/Preset.h"

#include <set>
#include <tuple>
#include <unordered_map>

namespace tarvik {

// The flag is read here, before the first Do, so a redo cannot replace it with the value an
// earlier run set. Without an instance it is 0, and marking and restoring have no effect. The true
// tells wxCommand that the command can be undone.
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

namespace {

// An empty string stands for a missing parameter or owner.
std::string ownerUIDOf(const Parameter* p)
{
    ParameterSource* owner = p ? p->getOwner() : nullptr;
    return owner ? owner->getUID() : std::string();
}

Parameter* parameterOf(const std::string& ownerUID, int32_t id)
{
    Nodlet* owner = findNodletByUID(ownerUID);
    return owner ? owner->getParameter(id) : nullptr;
}

} // namespace

// Climbs from each export of a module through the parent groups and records every export once. For
// a module M in group G inside group H, G's export of M's parameter comes first, then H's export
// of that export. restoreExports relies on this order: the upper export can only find its target
// once the lower one exists again.
CommandBase::PrunedExports CommandBase::prunedExportsOf(const std::vector<Nodlet*>& modules)
{
    PrunedExports pruned;
    std::set<const Parameter*> taken;
    auto record = [&](NodletGroup* group, VirtualParameter* vp) {
        PrunedExports::Export e;
        e.groupUID = group->uidRef();
        e.id = vp->getId();
        e.targetUID = ownerUIDOf(vp->getTarget());
        e.targetId = vp->getTarget()->getId();
        e.name = vp->getName();
        e.guiKind = vp->getGUIKind();
        // Only presets that hold a value for this export get an entry, so a missing index means
        // the preset had none. With three presets and values in the first and last, the keys are 0
        // and 2.
        const auto& presets = group->getPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (auto it = presets[i]->getValues().find(e.id); it != presets[i]->getValues().end())
                e.presetValues[i] = it->second;
        pruned.exports.push_back(std::move(e));
        taken.insert(vp);
    };
    // Each group's exports by their target's owner's UID, read once a group
    // (not once a module: thousands of modules of one group go at once).
    using ByOwner = std::unordered_map<std::string, std::vector<VirtualParameter*>>;
    std::unordered_map<const NodletGroup*, ByOwner> exportsByOwner;
    auto exportsOf = [&](NodletGroup* group) -> const ByOwner& {
        // try_emplace puts in an empty index and tells whether it is new, so a group without
        // exports is also read just once.
        auto [entry, added] = exportsByOwner.try_emplace(group);
        if (added) {
            std::vector<Parameter*> all;
            group->getParameters(all);
            for (Parameter* p : all)
                if (auto* vp = dynamic_cast<VirtualParameter*>(p); vp && vp->getTarget())
                    entry->second[ownerUIDOf(vp->getTarget())].push_back(vp);
        }
        return entry->second;
    };
    // As NodletGroup::removeNodlet prunes: the exports whose target's owner
    // has the module's UID, each with its parents' exports upward.
    for (Nodlet* module : modules) {
        NodletGroup* group = module ? module->getParentGroup() : nullptr;
        if (!group)
            continue;
        const ByOwner& byOwner = exportsOf(group);
        const auto found = byOwner.find(module->uidRef());
        if (found == byOwner.end())
            continue;
        for (VirtualParameter* vp : found->second) {
            if (taken.count(vp))
                continue;
            NodletGroup* at = group;
            // An export already taken had its parents recorded by the same climb that took it, so
            // this climb can stop there. That also keeps duplicates in modules from being recorded
            // twice.
            for (VirtualParameter* e = vp; e && !taken.count(e);) {
                record(at, e);
                VirtualParameter* upper = at->findParentExportOf(e);
                at = at->getParentGroup();
                e = upper;
            }
        }
    }
    // Runs after all modules, when the taken set is complete, since one pruned end is enough to
    // record a link. The ends are stored as UIDs and ids because the parameters themselves may be
    // gone by the time of the undo.
    if (ParameterPool* pool = ParameterPool::existing())
        for (const ParameterLink& link : pool->getLinks())
            if (link.producer && link.listener && (taken.count(link.producer) || taken.count(link.listener)))
                pruned.links.push_back({ownerUIDOf(link.producer), link.producer->getId(), ownerUIDOf(link.listener),
                                        link.listener->getId()});
    return pruned;
}

// Works in three passes: exports, then parameter links, then windows. A link may have an export at
// both ends, perhaps in different groups, so no link is made before the last export is back.
void CommandBase::restoreExports(const PrunedExports& pruned)
{
    // A shown group window is built again once its exports are back.
    std::vector<std::pair<NodletGroup*, WindowHandle*>> reopen;
    for (const PrunedExports::Export& e : pruned.exports) {
        NodletGroup* group = findGroup(e.groupUID);
        Parameter* target = parameterOf(e.targetUID, e.targetId);
        // An export skipped here also leaves out the exports built on it, as their target then
        // does not resolve.
        if (!group || !target || group->getParameter(e.id))
            continue;
        if (WindowHandle* parent = nullptr; group->closeWindowNoting(parent))
            reopen.emplace_back(group, parent);
        auto* vp = new VirtualParameter(group, e.id, target, e.name, e.guiKind);
        // As registerGroup does: a group's own parameters only inside another.
        if (group->getParentGroup())
            ParameterPool::instance()->registerParameter(vp);
        group->addExportedParameter(vp);
        // Presets are matched by index, so their order must be the one seen when the exports were
        // read. A preset without a recorded value loses whatever it holds under this id by now,
        // which brings back the difference between no value and a value.
        const auto& presets = group->getPresets();
        for (size_t i = 0; i < presets.size(); ++i) {
            auto& values = presets[i]->getValues();
            if (auto it = e.presetValues.find(i); it != e.presetValues.end())
                values[e.id] = it->second;
            else
                values.erase(e.id);
        }
    }
    if (!pruned.links.empty()) {
        ParameterPool* pool = ParameterPool::instance();
        for (const PrunedExports::ParameterLinkIds& link : pruned.links) {
            Parameter* producer = parameterOf(link.producerUID, link.producerId);
            Parameter* listener = parameterOf(link.listenerUID, link.listenerId);
            if (producer && listener)
                pool->link(producer, listener, nullptr, true);
        }
    }
    for (const auto& [group, parent] : reopen)
        group->reopenWindow(parent);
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

// Null for an empty UID, for one that is not found and for a module that is not a group.
NodletGroup* CommandBase::findGroup(const std::string& uid)
{
    return uid.empty() ? nullptr : dynamic_cast<NodletGroup*>(findNodletByUID(uid));
}

// The group test has to come first: a group is a Nodlet too, and registerSource would not be told
// to go through its contents.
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
        // The value is set first and the update fired after it, so whoever handles the update
        // reads the parameter as on.
        module->setParameterBool(open, true);
        module->fireParameterUpdate(open, true);
    }
}

// A canvas that does not implement CommandCanvas gives null, just as a missing one does, and every
// scene helper below then has nothing to work on.
CommandCanvas* CommandBase::canvas() const
{
    return instance_ ? dynamic_cast<CommandCanvas*>(instance_->getCanvas()) : nullptr;
}

Scene* CommandBase::scene() const
{
    CommandCanvas* c = canvas();
    return c ? c->commandScene() : nullptr;
}

// Keeps commands from putting objects of one group on a scene that shows another. After the user
// has moved to a different group, an undo changes the model alone.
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

// The bodies are gathered before any is detached, and just what removeChildren hands back is
// deleted.
void CommandBase::removeBodies(Nodlet* module) const
{
    Scene* s = scene();
    if (!s || !module)
        return;
    std::vector<Body*> bodies;
    s->bodiesOf(module, bodies);
    if (bodies.empty())
        return;
    for (GLObject* body : s->removeChildren(std::vector<GLObject*>(bodies.begin(), bodies.end())))
        delete body;
}

size_t CommandBase::removeCables(const std::vector<Link>& links) const
{
    return removeFromScene({}, links);
}

// Builds two sorted sets and then passes over the scene once, so the cost does not grow as
// children times modules. Both sets are filled first and sealed before the first lookup. The
// answer counts objects, not arguments: two modules with one body each and one cable give 3.
size_t CommandBase::removeFromScene(const std::vector<Nodlet*>& modules, const std::vector<Link>& links) const
{
    Scene* s = scene();
    if (!s || (modules.empty() && links.empty()))
        return 0;
    SortedSet<const Nodlet*> going;
    going.reserve(modules.size());
    for (const Nodlet* module : modules)
        going.add(module);
    going.seal();
    // Orders links by their four fields instead of by address. A cable refers to its own Link, so
    // its address differs from the one in the list, yet a cable from A output 0 to B input 1 is
    // found by an equal link given here.
    auto before = [](const Link* a, const Link* b) {
        return std::tie(a->producerUID, a->producerOutput, a->listenerUID, a->listenerInput) <
               std::tie(b->producerUID, b->producerOutput, b->listenerUID, b->listenerInput);
    };
    SortedSet<const Link*, decltype(before)> cut(before);
    cut.reserve(links.size());
    for (const Link& link : links)
        cut.add(&link);
    cut.seal();
    // Collected first and removed together, because removing a child inside the loop would change
    // the list being walked.
    std::vector<GLObject*> doomed;
    for (GLObject* child : s->getChildren()) {
        if (auto* body = dynamic_cast<Body*>(child); body && going.count(body->module))
            doomed.push_back(child);
        else if (auto* cable = dynamic_cast<Cable*>(child); cable && cut.count(&cable->link))
            doomed.push_back(child);
    }
    if (doomed.empty())
        return 0;
    const std::vector<GLObject*> removed = s->removeChildren(doomed);
    for (GLObject* object : removed)
        delete object;
    return removed.size();
}

// The group must not be null. UIDs that are not its children are skipped, so the result can be
// shorter than uids and the two must not be paired by index. The returned modules still belong to
// the group.
std::vector<Nodlet*> CommandBase::detachModules(NodletGroup* group, const std::vector<std::string>& uids,
                                                const std::vector<Link>& links) const
{
    std::vector<Nodlet*> modules;
    for (const std::string& uid : uids)
        if (Nodlet* module = group->getNodlet(uid))
            modules.push_back(module);
    removeFromScene(modules, links);
    group->unlinkNodlets(links, true);
    return modules;
}

// The bodies go first, while the module they point to still exists.
void CommandBase::removeModule(Nodlet* module) const
{
    if (!module)
        return;
    removeBodies(module);
    deleteModule(module);
}

void CommandBase::deleteModule(Nodlet* module) const
{
    if (!module)
        return;
    module->release();
    NodletGroup* group = module->getParentGroup();
    // A module without a group is its own result and is freed directly. A null result falls
    // through to the delete below, which does nothing for null.
    Nodlet* removed = group ? group->removeNodlet(module->uidRef(), true, true) : module;
    // A module its group keeps (a refused unlink) is not deleted under it;
    // the instance frees it once no walk a hold keeps running names it.
    if (removed && instance_)
        instance_->freeRemoved(removed);
    else
        delete removed;
}

// The body takes its place from geometry 0 of the module, so that has to be set before the call.
// With a backing scale of 2 the last argument becomes 40.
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
    // An invalid cable is taken off the scene before it is deleted, so the scene keeps no pointer
    // to it.
    delete s->removeChild(cable);
    return nullptr;
}

// The group must not be null, and linkOrder must not be the same vector as links, which is cleared
// before linkOrder is read. Both output lists are replaced, not extended.
void CommandBase::restoreSnapshot(const std::string& snapshot, NodletGroup* group,
                                  std::vector<std::string>& moduleUIDs, std::vector<Link>& links,
                                  const std::vector<Link>& linkOrder) const
{
    SelectionSnapshot::Loaded loaded = SelectionSnapshot::load(snapshot, group, instance_, false);
    links.clear();
    moduleUIDs.clear();
    // All modules get their parameters and bodies before the first cable is made, since a cable
    // needs the pins at both of its ends on the scene.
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
    // Windows open last, when parameters and links are complete.
    reopenWindows(loaded.windows);
}

void CommandBase::markInserted(Cable* cable)
{
    if (!cable)
        return;
    cable->setSelected(true);
    for (GLObject* child : cable->getChildren())
        child->setSelected(true);
    // Quietly: a paste of thousands of cables would write each pin's name
    // into the status line, a repaint each.
    for (Connector* end : {cable->source, cable->target}) {
        // Fixed ends are left without hover. The quiet mark is held just around setHover, so later
        // hovering by the user reports as usual.
        if (end && !end->fixed) {
            end->quiet = true;
            end->setHover(true);
            end->quiet = false;
        }
    }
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
