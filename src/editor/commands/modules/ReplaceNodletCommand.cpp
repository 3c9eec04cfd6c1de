/*
 * Exchanges one module of a group for another, built from a type id or from clipboard text, and
 * moves links, parameter links and device settings across. Do and Undo share one path: letGo
 * releases the module in place, a held or newly built one is obtained, and swap exchanges them, or
 * takeBack restores the first if there is none. A module swapped out is not deleted but handed to
 * the instance, from where a later undo or redo fetches it. A group whose type the factory does
 * not know stays in place and has its children renewed by sub-commands instead.
 */
#include "editor/commands/modules/ReplaceNodletCommand.h"

#include "editor/commands/modules/AddNodletCommand.h"
#include "editor/commands/history/Clipboard.h"
#include "editor/commands/history/CommandCanvas.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "devices/midi/MIDIDevice.h"
#include "engine/NodletInstance.h"
#include "model/context/GraphChangeHold.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/registry/Factory.h"
#include "model/registry/InstantiationException.h"
#include "model/registry/UnknownNodlet.h"
#include "util/Log.h"

namespace tarvik {

ReplaceNodletCommand::ReplaceNodletCommand(NodletGroup* group, Nodlet* module, const std::string& newTypeId,
                                           NodletInstance* instance)
    : AdapterCommandBase(_("Replace Nodlet"), instance), oldUID_(module ? module->uidRef() : std::string()),
      oldTypeId_(module ? module->getTypeId() : std::string()), newTypeId_(newTypeId),
      groupUID_(group ? group->uidRef() : std::string())
{
}

// The type id stays empty here, so createModule refuses and the old module stays when the
// clipboard text gives no module. The text is read now, so that a later change of the clipboard
// does not affect Do.
ReplaceNodletCommand::ReplaceNodletCommand(NodletGroup* group, Nodlet* module, NodletInstance* instance)
    : ReplaceNodletCommand(group, module, std::string(), instance)
{
    fromClipboard_ = true;
    std::string text;
    if (Clipboard* clipboard = Clipboard::current(); clipboard && clipboard->getText(text))
        clipboardText_ = text;
}

ReplaceNodletCommand::~ReplaceNodletCommand() = default;

// Pins are matched by type and by their index within that type, not by position. Old pins A0, A1,
// B0 against new pins B0, A0 give {1, -1, 0}: the second old pin has no counterpart.
std::vector<int32_t> ReplaceNodletCommand::connectorMap(const std::vector<PinInfo>& oldPins,
                                                        const std::vector<PinInfo>& newPins)
{
    std::vector<int32_t> map;
    for (const PinInfo& old : oldPins) {
        int32_t found = -1;
        for (size_t i = 0; i < newPins.size() && found < 0; ++i)
            if (newPins[i].type == old.type && newPins[i].indexInType == old.indexInType)
                found = int32_t(i);
        map.push_back(found);
    }
    return map;
}

// Both modules must still exist, as their connectors are compared. Links that touch neither end of
// the exchange pass through unchanged.
std::vector<Link> ReplaceNodletCommand::carryLinks(const std::vector<Link>& saved, Nodlet* from, Nodlet* to)
{
    const std::string& oldUID = from->uidRef();
    const std::vector<int32_t> inputs = connectorMap(from->getConnectors(0), to->getConnectors(0));
    const std::vector<int32_t> outputs = connectorMap(from->getConnectors(1), to->getConnectors(1));
    auto mapped = [](const std::vector<int32_t>& map, int32_t index) {
        return index >= 0 && size_t(index) < map.size() ? map[size_t(index)] : -1;
    };
    // In saved order, so that an undo gives the patch back as it was; a
    // link from the module to itself has both ends mapped.
    std::vector<Link> carried;
    for (Link link : saved) {
        if (link.listenerUID == oldUID) {
            link.listenerInput = mapped(inputs, link.listenerInput);
            link.listenerUID = to->uidRef();
        }
        if (link.producerUID == oldUID) {
            link.producerOutput = mapped(outputs, link.producerOutput);
            link.producerUID = to->uidRef();
        }
        // An end without a matching pin has become -1, and such a link is dropped rather than
        // moved to some other pin.
        if (link.listenerInput >= 0 && link.producerOutput >= 0)
            carried.push_back(link);
    }
    return carried;
}

// Returns a module that is not yet in any group, or null after a failure. The step name serves the
// log only.
Nodlet* ReplaceNodletCommand::createModule(NodletGroup* group, const std::string& typeId, const char* step) const
{
    if (typeId.empty()) {
        Log::error("ReplaceNodlet.%s: no nodlet type given", step);
        return nullptr;
    }
    Nodlet* module = nullptr;
    try {
        module = Factory::instance()->newInstance(instance_, typeId, "");
    } catch (const InstantiationException& e) {
        const std::string shown = std::string(_("Cannot create nodlet").utf8_str()) + "\n" + e.what();
        UserMessenger::message(shown, UserMessenger::Error);
        Log::error("ReplaceNodlet.%s: cannot create nodlet %s %s", step, typeId.c_str(), e.what());
        return nullptr;
    }
    if (!module)
        return nullptr;
    if (CommandCanvas* c = canvas())
        c->showArrowCursor();
    const bool ok = module->init(instance_, group->getDSPInfo());
    // A group may come out of init with DSP settings other than those of the group it is going
    // into, so they are brought into line before the swap.
    if (auto* inner = dynamic_cast<NodletGroup*>(module); inner && inner->getDSPInfo() != group->getDSPInfo())
        inner->resetDSPInfo(group->getDSPInfo());
    AddNodletCommand::loadDefaultPreset(module);
    if (CommandCanvas* c = canvas())
        c->showArrowCursor();
    if (!ok) {
        // A module that cannot start is no replacement: the old one stays.
        Log::error("ReplaceNodlet.%s: nodlet %s did not initialise", step, typeId.c_str());
        delete module;
        return nullptr;
    }
    return module;
}

// Loading puts the module into the group. It is unregistered and taken out again, so that swap can
// add and register it in the same way as a module from createModule.
Nodlet* ReplaceNodletCommand::fromClipboard(NodletGroup* group) const
{
    std::string reason;
    if (clipboardText_.empty() || !SelectionSnapshot::check(clipboardText_, reason))
        return nullptr;
    SelectionSnapshot::Loaded loaded = SelectionSnapshot::load(clipboardText_, group, instance_, true);
    Nodlet* built = loaded.built;
    if (!built)
        return nullptr;
    ParameterPool::instance()->unregisterSource(built);
    return group->removeNodlet(built->uidRef(), true, false);
}

// Takes the module back from the instance. When this fails, the caller must not use its held
// pointer and builds a new module instead.
bool ReplaceNodletCommand::unhold(Nodlet* module) const
{
    return module && instance_ && instance_->removeReplacedNodlet(module);
}

// Collects what a replacement should take over: the controller links and CC types of a controller
// source, and the attached peers of a MIDI device. A placeholder for a missing MIDI input counts
// as a source too, recognised by its saved type id. For other modules the settings stay at their
// defaults, and the functions that apply them do nothing.
ReplaceNodletCommand::ControllerSettings
ReplaceNodletCommand::controllerSettingsOf(Nodlet* module, const std::vector<ParameterLinkIds>& links)
{
    ControllerSettings settings;
    auto* unknown = dynamic_cast<UnknownNodlet*>(module);
    if (auto* source = dynamic_cast<MIDICCSource*>(module)) {
        settings.source = true;
        settings.base = source->getBaseParameterId();
        module->prepareSave();  // stores the CC types as "CCTypes"
    } else if (unknown && unknown->getSavedTypeId().find("MidiInput_") != std::string::npos) {
        settings.source = true;
    }
    if (settings.source && module->hasProperty("CCTypes")) {
        settings.hasTypes = true;
        settings.ccTypes = module->getProperty("CCTypes");
    }
    // Links from the module to itself are left out, since their listener goes away together with
    // it.
    if (settings.source)
        for (const ParameterLinkIds& link : links)
            if (link.producerUID == module->uidRef() && link.listenerUID != module->uidRef())
                settings.links.push_back(link);
    if (auto* device = dynamic_cast<MIDIDevice*>(module)) {
        settings.direction = device->getDirection();
        // The list read depends on the direction, and restoreFeedback makes the same distinction
        // when it attaches the peers again.
        for (MIDIDevice* peer : settings.direction == 0 ? device->attachedOutputs() : device->attachedTo())
            settings.feedback.push_back(peer->getUID());
    }
    return settings;
}

void ReplaceNodletCommand::carryControllerSettings(const ControllerSettings& from, Nodlet* to)
{
    if (!from.source)
        return;
    auto* source = dynamic_cast<MIDICCSource*>(to);
    auto* unknown = dynamic_cast<UnknownNodlet*>(to);
    // A placeholder for some other kind of module must not receive controllers.
    if (unknown && unknown->getSavedTypeId().find("MidiInput_") == std::string::npos)
        unknown = nullptr;
    if (!source && !unknown)
        return;
    // Parameter ids are moved from the old base to the new one. Id 1005 with base 1000 becomes
    // 2005 on a source with base 2000, and 5 on a placeholder. Links whose listener no longer
    // exists are skipped.
    for (const ParameterLinkIds& link : from.links) {
        // A placeholder keeps the controllers counted from 0.
        Parameter* producer = source ? to->getParameter(link.producerId - from.base + source->getBaseParameterId())
                                     : unknown->getOrCreateParameter(link.producerId - from.base);
        Nodlet* owner = findNodletByUID(link.listenerUID);
        Parameter* listener = owner ? owner->getParameter(link.listenerId) : nullptr;
        if (producer && listener)
            ParameterPool::instance()->link(producer, listener, nullptr, false);
    }
    if (!from.hasTypes)
        return;
    to->setProperty("CCTypes", from.ccTypes);
    if (source)
        to->finishLoad();  // reads the CC types back
}

// Does nothing unless the new module is a MIDI device of the same direction. Peers are found by
// UID, so those deleted since are skipped.
void ReplaceNodletCommand::restoreFeedback(const ControllerSettings& from, Nodlet* to)
{
    auto* device = dynamic_cast<MIDIDevice*>(to);
    if (!device || from.feedback.empty() || device->getDirection() != from.direction)
        return;
    for (const std::string& uid : from.feedback) {
        auto* peer = dynamic_cast<MIDIDevice*>(findNodletByUID(uid));
        if (!peer)
            continue;
        if (from.direction == 0)
            device->attachModule(peer);
        else
            peer->attachModule(device);
    }
}

// The settings are read before the release, while the module still has its device. Each letGo is
// followed by a swap or, if no replacement could be had, by takeBack.
ReplaceNodletCommand::ControllerSettings ReplaceNodletCommand::letGo(Nodlet* module)
{
    ControllerSettings settings = controllerSettingsOf(module, parameterLinksOf(module));
    module->release();
    return settings;
}

void ReplaceNodletCommand::takeBack(Nodlet* module, const ControllerSettings& settings)
{
    module->acquire();
    restoreFeedback(settings, module);
}

// Takes outgoing out of the group and puts incoming in its place, for Do and Undo alike. Outgoing
// must already be released through letGo, whose result is passed as controllers. What outgoing
// loses is stored under its UID in links_, parameterLinks_ and controllers_, and is used up when
// the same module comes back. Fresh marks a newly built module, which has no such entries and
// takes over from outgoing instead.
void ReplaceNodletCommand::swap(NodletGroup* group, Nodlet* outgoing, Nodlet* incoming, bool fresh,
                                const ControllerSettings& controllers)
{
    // A child of a renewal leaves its links to the renewal, which moves
    // those of every child at once.
    const bool ownLinks = sink_ == nullptr;
    std::vector<Link> order;
    std::vector<Link> saved;
    if (ownLinks) {
        // The order of the whole group is copied before any link is removed, since it is needed to
        // put the links back in their places.
        order = group->getLinks();
        NodletGroup::getLinksOf(order, outgoing->uidRef(), saved);
        for (const Link& link : saved)
            group->unlinkNodlets(link, true);
        // Cables are on the scene only where it shows the group.
        if (sceneShowing(group))
            removeCables(saved);
        links_[outgoing->uidRef()] = HeldLinks{saved, order};
    }
    // Read before the module is unregistered from the parameter pool below, while its links can
    // still be found.
    parameterLinks_[outgoing->uidRef()] = parameterLinksOf(outgoing);
    controllers_[outgoing->uidRef()] = controllers;
    if (auto* inner = dynamic_cast<NodletGroup*>(outgoing))
        ParameterPool::instance()->unregisterGroup(inner, true);
    else
        ParameterPool::instance()->unregisterSource(outgoing);
    group->removeNodlet(outgoing->uidRef(), true, false);
    // From here the instance holds the module, and unhold can fetch it for a later undo or redo.
    if (instance_)
        instance_->addReplacedNodlet(outgoing);
    outgoing->hideGUI();
    takeBodies(outgoing);

    // A new module takes the position of the old one but not its size. A held module still has its
    // own geometry.
    if (fresh) {
        const NodletRect place = outgoing->getGeometry(0);
        incoming->setGeometry(NodletRect{place.x, place.y, 0.0f, 0.0f}, 0);
    }
    if (auto* inner = dynamic_cast<NodletGroup*>(incoming))
        inner->setParentGroup(group);
    group->addNodlet(incoming);
    incoming->acquire();
    registerModule(incoming);
    // A held module gets its own links and pairs back; a new one takes
    // over what the module it replaces drove.
    auto kept = parameterLinks_.find(incoming->uidRef());
    // The entry is erased once used, because the next swap that takes this module out records it
    // anew.
    if (kept != parameterLinks_.end()) {
        moveParameterLinks(kept->second, incoming->uidRef(), incoming);
        parameterLinks_.erase(kept);
    }
    auto own = controllers_.find(incoming->uidRef());
    if (own != controllers_.end()) {
        restoreFeedback(own->second, incoming);
        controllers_.erase(own);
    } else if (fresh) {
        carryControllerSettings(controllers, incoming);
        restoreFeedback(controllers, incoming);
    }
    if (Scene* s = sceneShowing(group)) {
        (void)s;
        createBody(incoming, 100.0);
    }
    if (instance_ && instance_->getPlayState() == 1 && !(fresh && fromClipboard_))
        incoming->start();
    if (!ownLinks) {
        requestRedraw();
        return;
    }
    // A held module gets all its own cables back where they stood.
    auto held = fresh ? links_.end() : links_.find(incoming->uidRef());
    if (held != links_.end()) {
        relink(group, held->second.own);
        group->orderLinksAs(held->second.order);
        links_.erase(held);
        requestRedraw();
        return;
    }
    // Outgoing has left the group but still exists, so its pins can be compared with those of
    // incoming.
    relink(group, carryLinks(saved, outgoing, incoming));
    // The carried links stand where the old ones stood.
    std::vector<Link> carriedOrder;
    // Each link of the old order is carried by itself. If b is the only one of a, b, c that
    // touches outgoing, the result is a, b', c, or a, c when b has no matching pin.
    for (const Link& link : order)
        for (const Link& carried : carryLinks({link}, outgoing, incoming))
            carriedOrder.push_back(carried);
    group->orderLinksAs(carriedOrder);
    requestRedraw();
}

// Replaces the children of a group while the group itself keeps its place and UID. All links are
// taken out first, because children with a sink do not move links in swap. Sub-commands of inner
// groups go into the list of the outermost command, which alone runs them and then relinks every
// renewed group.
bool ReplaceNodletCommand::renewChildren(NodletGroup* group)
{
    Log::info("Attempt to re-init newly created group");
    renewed_ = true;
    renewedBefore_ = group->getLinks();
    group->unlinkNodlets(renewedBefore_, true);
    if (sceneShowing(group))
        removeCables(renewedBefore_);
    std::vector<std::unique_ptr<ReplaceNodletCommand>>& list = sink_ ? *sink_ : subCommands_;
    // The UIDs are copied first, so the walk does not depend on the group's own child list.
    std::vector<std::string> uids;
    group->getChildUIDs(uids);
    for (const std::string& uid : uids) {
        Nodlet* child = group->getNodlet(uid);
        if (!child)
            continue;
        auto sub = std::make_unique<ReplaceNodletCommand>(group, child, child->getTypeId(), instance_);
        sub->sink_ = &list;
        list.push_back(std::move(sub));
    }
    requestRedraw();
    // An inner group stops after queueing its children. The loop of the outermost command reaches
    // them later.
    if (sink_)
        return true;
    // Inner groups add the commands of their children as they run.
    for (size_t i = 0; i < subCommands_.size(); ++i)
        subCommands_[i]->Do();
    std::unordered_map<std::string, ReplaceNodletCommand*> byOld;
    // Only children that were really swapped are entered. A renewed inner group keeps its UID, and
    // a child that could not be replaced is still in place, so links to either stay as they are.
    for (auto& sub : subCommands_)
        if (!sub->renewed_ && sub->heldOld_)
            byOld[sub->oldUID_] = sub.get();
    for (ReplaceNodletCommand* renewal : renewals()) {
        NodletGroup* renewed = findGroup(renewal->oldUID_);
        if (!renewed)
            continue;
        renewal->renewedAfter_ = renewal->carriedLinks(renewed, byOld);
        relink(renewed, renewal->renewedAfter_);
    }
    return true;
}

// This command comes first, followed by those sub-commands that renewed an inner group. Each of
// them has its own link lists.
std::vector<ReplaceNodletCommand*> ReplaceNodletCommand::renewals()
{
    std::vector<ReplaceNodletCommand*> out{this};
    for (auto& sub : subCommands_)
        if (sub->renewed_)
            out.push_back(sub.get());
    return out;
}

// Works out the group's links after the renewal from those before it, in the same order. The
// replaced modules are still held, so their pins can be compared with the new ones.
std::vector<Link> ReplaceNodletCommand::carriedLinks(
    NodletGroup* group, const std::unordered_map<std::string, ReplaceNodletCommand*>& byOld) const
{
    std::vector<Link> carried;
    for (const Link& link : renewedBefore_) {
        std::vector<Link> one{link};
        // The ends are taken one after the other, because both may have been replaced: A to B
        // becomes A' to B and then A' to B'. For a link from a module to itself the first pass
        // maps both ends, and the second finds nothing left to change.
        for (const std::string* end : {&link.producerUID, &link.listenerUID}) {
            auto sub = byOld.find(*end);
            Nodlet* now = sub == byOld.end() ? nullptr : group->getNodlet(sub->second->newUID_);
            if (now && !one.empty())
                one = carryLinks(one, sub->second->heldOld_, now);
        }
        if (!one.empty())
            carried.push_back(one.front());
    }
    return carried;
}

// Used to repeat or reverse a renewal. The links of every renewed group come out before the step
// and go in after it, since the sub-commands exchange modules without touching links. Undo goes
// from the list after the renewal to the one before it, and redo the other way.
void ReplaceNodletCommand::moveRenewedLinks(bool undo, const std::function<void()>& step)
{
    const std::vector<ReplaceNodletCommand*> all = renewals();
    for (ReplaceNodletCommand* renewal : all)
        if (NodletGroup* renewed = findGroup(renewal->oldUID_)) {
            const std::vector<Link>& links = undo ? renewal->renewedAfter_ : renewal->renewedBefore_;
            renewed->unlinkNodlets(links, true);
            if (sceneShowing(renewed))
                removeCables(links);
        }
    step();
    for (ReplaceNodletCommand* renewal : all)
        if (NodletGroup* renewed = findGroup(renewal->oldUID_))
            relink(renewed, undo ? renewal->renewedBefore_ : renewal->renewedAfter_);
}

bool ReplaceNodletCommand::Do()
{
    markModified();
    NodletGroup* group = findGroup(groupUID_);
    Nodlet* old = group ? group->getNodlet(oldUID_) : nullptr;
    if (!old)
        return false;
    // The engine compiles the patch once, also for a group's every child.
    GraphChangeHold hold(getInstance());
    if (renewed_) {
        // Children renewed into a parent's list are redone from there.
        if (!sink_)
            moveRenewedLinks(false, [this] {
                for (auto& sub : subCommands_)
                    sub->Do();
            });
        requestRedraw();
        return true;
    }
    // A group goes this way only if no replacement is held, the command is not from the clipboard
    // and the factory has no entry for the type. Otherwise it is swapped like any other module.
    if (auto* inner = dynamic_cast<NodletGroup*>(old);
        inner && !fromClipboard_ && !heldNew_ && !Factory::instance()->findEntry(newTypeId_))
        return renewChildren(inner);

    // The old module lets go of its device first, so that a device can
    // be renewed on its own port.
    const ControllerSettings controllers = letGo(old);
    Nodlet* incoming = nullptr;
    bool fresh = false;
    // A redo prefers the module of the previous Do, which keeps its UID and settings. If the
    // instance no longer holds it, a new one is built as on the first run.
    if (heldNew_ && unhold(heldNew_)) {
        incoming = heldNew_;
    } else {
        incoming = fromClipboard_ ? fromClipboard(group) : nullptr;
        if (!incoming)
            incoming = createModule(group, newTypeId_, "do");
        fresh = true;
    }
    // Cleared whatever the outcome: the module is either about to go back into the patch or no
    // longer available.
    heldNew_ = nullptr;
    if (!incoming) {
        takeBack(old, controllers);
        return false;
    }
    swap(group, old, incoming, fresh, controllers);
    // Undo looks for the new module by this UID and fetches the old one through the held pointer.
    heldOld_ = old;
    newUID_ = incoming->uidRef();
    return true;
}

bool ReplaceNodletCommand::Undo()
{
    restoreModified();
    GraphChangeHold hold(getInstance());
    if (renewed_) {
        // Newest first, so that each sees the patch its Do left.
        if (!sink_)
            moveRenewedLinks(true, [this] {
                for (auto sub = subCommands_.rbegin(); sub != subCommands_.rend(); ++sub)
                    (*sub)->Undo();
            });
        requestRedraw();
        return undone(true);
    }
    NodletGroup* group = findGroup(groupUID_);
    Nodlet* current = group ? group->getNodlet(newUID_) : nullptr;
    if (!current)
        return undone(false);
    // The same sequence as in Do with the roles exchanged. If the old module is no longer held, a
    // new one of its type is built.
    const ControllerSettings controllers = letGo(current);
    Nodlet* incoming = nullptr;
    bool fresh = false;
    if (heldOld_ && unhold(heldOld_)) {
        incoming = heldOld_;
    } else {
        incoming = createModule(group, oldTypeId_, "undo");
        fresh = true;
    }
    heldOld_ = nullptr;
    if (!incoming) {
        takeBack(current, controllers);
        return undone(false);
    }
    swap(group, current, incoming, fresh, controllers);
    heldNew_ = current;
    // A newly built module may have a UID other than that of the first one, and a redo finds its
    // module by oldUID_.
    oldUID_ = incoming->uidRef();
    return undone(true);
}

} // namespace tarvik
