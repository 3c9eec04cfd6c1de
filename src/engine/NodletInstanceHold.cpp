// Graph changes, the hold on recompiling and the modules a held edit frees
// (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "engine/walk/BlockRunner.h"
#include "engine/walk/GroupWalks.h"
#include "engine/NodletRunState.h"
#include "engine/services/PatchDocument.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/FFTSync.h"
#include "model/context/GroupAccess.h"
#include "model/groups/GroupConnector.h"
#include "model/groups/NodletGroup.h"
#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"
#include "model/module/WrapperNodlet.h"
#include "model/sync/SyncSource.h"
#include "util/threads/MutexOLD.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tarvik {

namespace {

// True when the module is, or holds at any depth, a DSP or polyphony
// adapter, whose own groups keep their members' UIDs to the end. One whose
// groups were taken back out of it runs nothing and holds no UID but its own.
bool holdsWrapper(Nodlet& module)
{
    if (auto* wrapper = dynamic_cast<WrapperNodlet*>(&module))
        return wrapper->wrapped() != nullptr;
    auto* group = dynamic_cast<GroupAccess*>(&module);
    if (!group)
        return false;
    std::vector<Nodlet*> members;
    group->getChildren(members);
    for (Nodlet* m : members)
        if (holdsWrapper(*m))
            return true;
    return false;
}

} // namespace

void NodletInstance::graphChanged(Nodlet* where)
{
    if (!runner_)
        return;
    walksPending_.store(true, std::memory_order_release);
    if (!onGuiThread() || getLoading() != 0) {
        schedulePending_.store(true, std::memory_order_release);
        return;
    }
    // The walks of the group that changed (or holds the module that did) are
    // compiled again at once, as the patch's schedule is, also where that
    // schedule does not reach them (a group that a polyphony or DSP adapter
    // runs): the next block runs the group's members, its worker-owned ones
    // included, through the walk of its members as they are now, so nothing
    // removed stays named. The idle pass compiles the other walks again.
    GroupAccess* group = where ? dynamic_cast<GroupAccess*>(where) : nullptr;
    if (where && !group)
        group = GroupAccess::parentOf(where);
    GroupAccess* root = document_ ? document_->getRootGroup() : nullptr;
    if (holds_ > 0) {
        heldChange(group, root);
        return;
    }
    // Emptied first in both places a walk is kept: one that gained or lost
    // its output pin leaves none behind in the other.
    if (group && group != root) {
        clearGroupWalk(*group);
        publishGroupWalks(*group);
    }
    publishSchedule();
}

void NodletInstance::heldChange(GroupAccess* group, GroupAccess* root)
{
    schedulePending_.store(true, std::memory_order_release);
    // The walks compiled before the hold go on running what is left of them:
    // what a held edit removes is freed at the hold's end (freeRemoved). A
    // patch closing (the document has let go of its root) frees its modules
    // as it goes: nothing runs until its end.
    if (!root)
        silenceHeldBlocks();
    // A group closing is no longer the root, so is emptied too; its walk
    // never runs again.
    if (heldScheduleEmptied_ && group && group != root && heldWalksEmptied_.insert(group).second)
        clearGroupWalk(*group);
}

void NodletInstance::fadeOutBlocks()
{
    if (!runner_ || !onGuiThread() || blocksHeld_.load(std::memory_order_acquire))
        return;
    int none = kNoFade;
    if (!fade_.compare_exchange_strong(none, kFadeAsked, std::memory_order_acq_rel))
        return;
    const DSPInfo* dsp = getDSPInfo();
    const auto periods = std::chrono::duration<double>(dsp ? 2.0 * dsp->bufferDuration : 0.0);
    const auto now = std::chrono::steady_clock::now();
    const auto lastBlock = std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(lastBlockNanos_.load(std::memory_order_relaxed)));
    // A driver that ran a block lately is late, not gone: a cut would click.
    const bool driven = lastBlock.time_since_epoch().count() != 0 && now - lastBlock < std::chrono::milliseconds(100);
    const auto until = now + std::chrono::milliseconds(driven ? 250 : 2) +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(periods);
    while (fade_.load(std::memory_order_acquire) == kFadeAsked && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    // No block came: held from here on all the same.
    int asked = kFadeAsked;
    fade_.compare_exchange_strong(asked, kFadedOut, std::memory_order_acq_rel);
}

NodletInstance::BlockFade NodletInstance::takeBlockFade()
{
    noteBlock();
    if (heldBefore_) {
        heldBefore_ = false;
        return BlockFade::In;
    }
    return fade_.load(std::memory_order_acquire) == kFadeAsked ? BlockFade::Out : BlockFade::None;
}

void NodletInstance::blockFadedOut()
{
    int asked = kFadeAsked;
    fade_.compare_exchange_strong(asked, kFadedOut, std::memory_order_acq_rel);
}

void NodletInstance::silenceHeldBlocks()
{
    if (heldScheduleEmptied_ || !runner_)
        return;
    heldScheduleEmptied_ = true;
    // Before the walks go: a block that finds none runs nothing.
    blocksHeld_.store(true, std::memory_order_release);
    std::vector<Nodlet*> members;
    collectRootMembers(members, false);
    keepOutOfPasses(members);
    heldOutOfPasses_ = !members.empty();
    runner_->publish({});
}

bool NodletInstance::keepsRemoved() const
{
    // While loading, processing is stopped: nothing runs the walks.
    return runner_ && holds_ > 0 && !flushing_ && onGuiThread() && getLoading() == 0;
}

void NodletInstance::freeRemoved(Nodlet* module)
{
    if (!module)
        return;
    if (keepsRemoved() && !heldScheduleEmptied_ && holdsWrapper(*module)) {
        // An adapter's groups are not handed on: the hold goes silent (a
        // fade first: the walks still run the adapter) and frees what it
        // kept so far at once.
        fadeOutBlocks();
        silenceHeldBlocks();
        silenceSettled_ = true;
        freeRetired(true);
    }
    if (keepsRemoved() && !heldScheduleEmptied_) {
        module->leaveRegistries();
        retired_.push_back(module);
        return;
    }
    if (heldScheduleEmptied_ && !silenceSettled_) {
        settleBlocks();
        silenceSettled_ = true;
    }
    forgetListener(*module);
    fenceableGroups_.erase(module);
    // A module the clock ticks leaves it before it is torn down: blocks may
    // run meanwhile (FrameClockedNodlet::leaveRegistries).
    module->leaveRegistries();
    delete module;
}

void NodletInstance::freeRemovedCable(Nodlet& listener, InputConnection* cable)
{
    // Often under the graph lock: kept for the hold's end whatever its kind,
    // in lists with room made before (a set of thousands rehashed under the
    // lock kept a block out for a whole period).
    if (!cable || !keepsRemoved()) {
        if (keepFencedCable(cable))
            return;
        delete cable;
        return;
    }
    retiredCables_.push_back(cable);
    if (!heldScheduleEmptied_)
        unlinkedListeners_.push_back(&listener);
}

bool NodletInstance::keepFencedCable(InputConnection* cable)
{
    const int32_t type = cable && cable->listenerInput ? cable->listenerInput->type : SignalSample;
    if ((type != SignalMagnitude && type != SignalFrequency) || !runner_ || !onGuiThread() ||
        !HandoverMutex::fencesRaised())
        return false;
    // Room made by the step's freeFencedCables, before the lock.
    fencedCables_.push_back(cable);
    return true;
}

void NodletInstance::freeFencedCables()
{
    // Only the GUI thread keeps them, and a step on the driving thread
    // must not wait for its own block.
    if (runner_ && !onGuiThread())
        return;
    if (!fencedCables_.empty()) {
        if (HandoverMutex* lock = runner_ ? getGraphLock() : nullptr)
            lock->waitOutBlocks();
        for (InputConnection* cable : fencedCables_)
            delete cable;
        fencedCables_.clear();
    }
    if (fencedCables_.capacity() == 0)
        fencedCables_.reserve(4);
}

void NodletInstance::makeRoomForRemovedCable()
{
    if (!keepsRemoved())
        return;
    auto room = [](auto& list) {
        if (list.size() == list.capacity())
            list.reserve(std::max<size_t>(64, list.capacity() * 2));
    };
    room(retiredCables_);
    room(unlinkedListeners_);
}

void NodletInstance::forgetListener(Nodlet& module)
{
    std::erase(unlinkedListeners_, &module);
}

void NodletInstance::silenceUnlinkedInputs()
{
    // One listener a step: a block waits for one module's inputs at most.
    // Blocks between the steps run the walks published last, in which a
    // listener not yet silenced reads what its inputs point at: buffers of
    // modules kept until every step is done.
    // Each once, and none the hold frees: its inputs are never read again.
    std::sort(unlinkedListeners_.begin(), unlinkedListeners_.end());
    unlinkedListeners_.erase(std::unique(unlinkedListeners_.begin(), unlinkedListeners_.end()),
                             unlinkedListeners_.end());
    const std::unordered_set<const Nodlet*> freed(retired_.begin(), retired_.end());
    // Under the lock itself, asking the listener nothing but its inputs: the
    // group that held one may be freed by now (its parent pointer dangles).
    // Where one stands in the patch (its top level, or inside a group of
    // it) is known by its place among the groups' members, without asking it.
    std::unordered_map<const Nodlet*, Nodlet*> places;
    if (!unlinkedListeners_.empty())
        placeInPatch(places);
    topLevelFirst(unlinkedListeners_, places);
    HandoverMutex* lock = getGraphLock();
    for (Nodlet* listener : unlinkedListeners_) {
        if (freed.count(listener) != 0)
            continue;
        auto place = places.find(listener);
        if (!lock || !lockSilencingStep(*listener, place == places.end() ? nullptr : place->second, *lock))
            continue;
        listener->silenceUnconnectedInputs();
        lock->unlock();
    }
    unlinkedListeners_.clear();
}

void NodletInstance::placeInPatch(std::unordered_map<const Nodlet*, Nodlet*>& places)
{
    std::vector<Nodlet*> top;
    collectRootMembers(top, false);
    std::vector<std::pair<GroupAccess*, Nodlet*>> pending;
    for (Nodlet* m : top) {
        places.emplace(m, m);
        if (auto* group = dynamic_cast<GroupAccess*>(m))
            pending.emplace_back(group, m);
        placeAdapterGroups(*m, places, pending);
    }
    while (!pending.empty()) {
        auto [group, outer] = pending.back();
        pending.pop_back();
        std::vector<Nodlet*> members;
        group->getChildren(members);
        members.push_back(group->getInputPinModule());
        members.push_back(group->getOutputPinModule());
        for (Nodlet* m : members) {
            if (!m)
                continue;
            places.emplace(m, outer);
            if (auto* nested = dynamic_cast<GroupAccess*>(m))
                pending.emplace_back(nested, outer);
            placeAdapterGroups(*m, places, pending, outer);
        }
    }
}

bool NodletInstance::lockSilencingStep(Nodlet& listener, Nodlet* place, HandoverMutex& lock)
{
    // A listener of the patch's top level, or inside a group of it, that
    // the walk can leave as it stands (itself, or the group as a whole) is
    // fenced for its step; the blocks play the rest of the patch meanwhile.
    GroupAccess* rootGroup = document_ ? document_->getRootGroup() : nullptr;
    Nodlet* root = rootGroup ? rootGroup->asGroupNodlet() : nullptr;
    if (place && root && fencesOutsideHolds() &&
        ((place == &listener && !dynamic_cast<GroupAccess*>(place)) || dynamic_cast<WrapperNodlet*>(place)
             ? fenceable(*place, root)
             : groupFenceable(*place, root)))
        return lockFencing(*place, lock);
    return lock.lock();
}

bool NodletInstance::lockPinRebuild(Nodlet& module, const std::vector<Nodlet*>& readers)
{
    // Switched off, the module runs in no walk, and its cables are gone:
    // outside a hold, the walks published since name it nowhere; a hold's
    // walks still read it through the cables it took away, where a fenced
    // module's readers are left as they stand, and those gathered for (a
    // module its driver or tick runs) read silence for it
    // (readsBesideRebuild). Fenced, the module is left by every block
    // meanwhile, however long the plug-in takes to tell its new pins.
    HandoverMutex* lock = getGraphLock();
    if (!lock)
        return false;
    GroupAccess* rootGroup = document_ ? document_->getRootGroup() : nullptr;
    Nodlet* root = rootGroup ? rootGroup->asGroupNodlet() : nullptr;
    const bool held = stepsBesideBlocks();
    if (!root || !(held || fencesOutsideHolds()))
        return lock->lock();
    Nodlet* fenced = pinRebuildFenceable(module, root) || groupPinsFenceable(module, root)
                         ? &module
                         : groupForRebuild(module, root);
    HandoverMutex::Fences fences;
    if (fenced)
        fences.add(&NodletRunState::of(*fenced).fenced);
    if (!fenced || (fenced == &module && held && !adaptersBesideRebuild(readers, root, fences)) ||
        !fenceAdapterTicks(*fenced, fences))
        return lock->lock();
    fenceGroupTicks(*fenced, fences);
    return lock->lockFenced(fences);
}

bool NodletInstance::pinRebuildFenceable(Nodlet& module, Nodlet* root) const
{
    GroupAccess* parent = GroupAccess::parentOf(&module);
    if (module.isEnabled() || !parent || parent->asGroupNodlet() != root || !runner_ || !runner_->runsAlone())
        return false;
    // Its tick after the block and its block-start pass as a transport
    // source run nothing of it while it is switched off; its driver, the
    // worker pool or walks of its own would.
    const NodletRunState& state = NodletRunState::of(module);
    return !state.workerOwned && !state.runsAhead && !NodletRunState::pulledByDriver(module) &&
           leftWithItsPins(module) && !dynamic_cast<GroupAccess*>(&module) &&
           !dynamic_cast<FFTSyncListener*>(&module) && !dynamic_cast<WrapperNodlet*>(&module);
}

bool NodletInstance::builtAside(std::initializer_list<Nodlet*> changed)
{
    // A group built aside is no module of the patch: no walk a block runs
    // names it or its members, and nothing pulls them, until they are
    // handed over. What runs modules besides the walks (the clock's ticks,
    // the worker pool, a driver, the block-start pass of a transport
    // source) would reach them there: then the lock.
    bool any = false;
    for (Nodlet* m : changed) {
        if (!m)
            continue;
        // Up to the outermost group, through a group's pins to the group.
        Nodlet* top = m;
        for (;;) {
            if (auto* pin = dynamic_cast<GroupConnector*>(top))
                top = pin->getOwningGroup();
            else if (GroupAccess* parent = GroupAccess::parentOf(top))
                top = parent->asGroupNodlet();
            else
                break;
            if (!top)
                return false;
        }
        auto* group = dynamic_cast<GroupAccess*>(top);
        if (!group || !NodletRunState::of(*top).builtAside || !runOnlyByWalks(*group, true))
            return false;
        any = true;
    }
    return any;
}

void NodletInstance::settleBlocks()
{
    // A block begun before now may still run the walks it took over; every
    // block begun later takes over the newest (BlockRunner::adopt). The
    // lock is not taken: a block running beside a step is waited out too,
    // and none waits for this.
    if (HandoverMutex* lock = getGraphLock())
        lock->waitOutBlocks();
    settledGeneration_ = walkGeneration_;
}

bool NodletInstance::stepsBesideBlocks() const
{
    // Only a hold keeps the walks as they were compiled: outside one, the
    // step compiles new ones at once. A patch closing, or a hold turned
    // silent, frees what it removes as it goes.
    return runner_ && holds_ > 0 && onGuiThread() && getLoading() == 0 && !heldScheduleEmptied_ &&
           !blocksHeld_.load(std::memory_order_acquire);
}

bool NodletInstance::reachedByBlocks(Nodlet& module, Nodlet* root) const
{
    // A module is reached through the walks that name it or its groups
    // (their walks and pins run their members), through the worker pool's
    // passes, the clock's ticks and the devices, which run modules whatever
    // the walks name, and through the adapters, which pull their voices.
    for (Nodlet* m = &module; m != root;) {
        // Outside the patch's tree: an adapter's group, or (while what a
        // hold kept is freed, named by no walk) a module it removed.
        if (!m)
            return !flushing_;
        const NodletRunState& state = NodletRunState::of(*m);
        if ((state.walkedIn != 0 && state.walkedIn >= settledGeneration_) || state.feedsBlocks ||
            state.workerOwned || state.ticksAfter || NodletRunState::pulledByDriver(*m))
            return true;
        if (dynamic_cast<ClockListener*>(m) || dynamic_cast<FFTSyncListener*>(m) || dynamic_cast<WrapperNodlet*>(m) ||
            runByAnAdapter(*m, root))
            return true;
        GroupAccess* parent = GroupAccess::parentOf(m);
        m = parent ? parent->asGroupNodlet() : nullptr;
    }
    return false;
}

bool NodletInstance::fencesOutsideHolds() const
{
    // A step outside a hold that changes only fenceable modules compiles
    // and publishes the patch's walk alone (no group's walk is emptied)
    // and frees nothing a walk names: a cable of sample pins only.
    return runner_ && holds_ == 0 && onGuiThread() && getLoading() == 0 && !flushing_ &&
           !blocksHeld_.load(std::memory_order_acquire);
}

bool NodletInstance::fenceable(Nodlet& module, Nodlet* root) const
{
    GroupAccess* parent = GroupAccess::parentOf(&module);
    if (!parent || parent->asGroupNodlet() != root || !runner_ || !(runner_->runsAlone() || besideWorkers(module)))
        return false;
    // Run by something besides the walk (its driver, the clock's ticks, the
    // worker pool), or running other walks itself: left to the lock.
    if (NodletRunState::pulledByDriver(module) || NodletRunState::ticksAfterBlock(module))
        return endFenceable(module);
    const NodletRunState& state = NodletRunState::of(module);
    if ((state.workerOwned && !besideWorkers(module)) || state.ticksAfter ||
        (state.runsAhead && !aheadStandsAside(module)) || NodletRunState::pulledByDriver(module))
        return false;
    if (leftWithItsFrames(module))
        return true;
    if (auto* adapter = dynamic_cast<WrapperNodlet*>(&module))
        return adapterFenceable(*adapter);
    if (passesStandAside(module))
        return leftWithItsPins(module) || pluginLeftWithItsFrames(module);
    return leftWithItsPins(module) && !dynamic_cast<GroupAccess*>(&module) && !dynamic_cast<ClockListener*>(&module) &&
           !dynamic_cast<FFTSyncListener*>(&module) && !dynamic_cast<WrapperNodlet*>(&module) &&
           !dynamic_cast<SyncSource*>(&module);
}

bool NodletInstance::besideWorkers(Nodlet& module) const
{
    // A patch with worker items: a module no item runs or pulls, walked
    // after them on the driving thread, or any where the items leave what
    // is fenced (BlockSchedule::itemsLeaveFenced), a worker-owned one only
    // as an item of the walk (not left to the pool's passes).
    const NodletRunState& state = NodletRunState::of(module);
    return runner_->runsBesideWorkers() && !state.readByWorkers &&
           (!state.workerOwned || state.walkedItem.load(std::memory_order_acquire));
}

bool NodletInstance::leftWithItsPins(Nodlet& module)
{
    // Sample and event pins: a fenced module's samples are read as they
    // stand, its events by no one (the entries reading it are left too, and
    // a module its driver or tick runs gathers none from it:
    // NodletRunState::gatherScheduledCables). Spectral frames are read
    // through the cables themselves, which the step changes.
    for (int32_t direction : {Nodlet::Inputs, Nodlet::Outputs})
        for (const PinInfo& pin : module.getConnectors(direction))
            if (pin.type != SignalSample && pin.type != SignalMIDI && pin.type != SignalDiscrete)
                return false;
    return true;
}

bool NodletInstance::leftWithItsFrames(Nodlet& module)
{
    // Every frame a module hands on is in buffers of its own (its outputs'
    // frame pointers are set when its pins are built): a fenced one keeps
    // the frames of its block before, which nothing reads meanwhile, as
    // every entry that reads it is left too (BlockSchedule::readsFenced).
    return pinsOfFrames(module) && !dynamic_cast<GroupAccess*>(&module) && !dynamic_cast<WrapperNodlet*>(&module) &&
           !dynamic_cast<SyncSource*>(&module) && ticksStandAside(module);
}

bool NodletInstance::ticksStandAside(Nodlet& module)
{
    const auto* clocked = dynamic_cast<ClockListener*>(&module);
    const auto* hops = dynamic_cast<FFTSyncListener*>(&module);
    return (!clocked || clocked->ticksBesideEdits()) && (!hops || hops->ticksBesideEdits());
}

bool NodletInstance::fenceOwnTicks(std::initializer_list<Nodlet*> changed, Nodlet* root, HandoverMutex::Fences& fences)
{
    // A clock listener inside a fenced group is fenced too, its own flag
    // raised beside the group's: its tick, which the group's being left
    // does not stop, leaves it as it stands (FrameClockedNodlet::clockTick).
    for (Nodlet* m : changed) {
        if (!m || !dynamic_cast<ClockListener*>(m) || fenceFor(*m, root, true) == m)
            continue;
        if (!addFence(*m, fences))
            return false;
    }
    return true;
}

Nodlet* NodletInstance::fenceFor(Nodlet& module, Nodlet* root, bool held)
{
    if (fenceable(module, root))
        return &module;
    // Outside a hold, only a step inside the group (a cable between its
    // members, or between a member and the group's own pins, or a cable of
    // the top level into or out of it: cableOfTopLevel): one that changes
    // the group itself (a member leaving it, the module freed at once) is
    // left to the lock.
    Nodlet* top = topLevelHolder(module, root);
    if (!top || (!held && top == &module))
        return nullptr;
    if (dynamic_cast<WrapperNodlet*>(top) && top != &module)
        return adapterFenceFor(*top, module, root, held);
    return groupFenceable(*top, root) ? top : nullptr;
}

Nodlet* NodletInstance::topLevelHolder(Nodlet& module, Nodlet* root)
{
    // A group's pins are no members of it: they stand in it all the same,
    // run by its walk (a cable from the group's input to a member, or from
    // a member to its output, changes the group and nothing outside it).
    Nodlet* top = &module;
    for (;;) {
        GroupAccess* parent = GroupAccess::parentOf(top);
        Nodlet* outer = parent ? parent->asGroupNodlet() : nullptr;
        if (auto* pin = dynamic_cast<GroupConnector*>(top); !outer && pin)
            outer = pin->getOwningGroup();
        if (!outer)
            return nullptr;
        if (outer == root)
            return runByAnAdapter(*top, root) ? adapterRunning(*top, root) : top;
        top = outer;
    }
}

bool NodletInstance::groupFenceable(Nodlet& group, Nodlet* root)
{
    auto* access = dynamic_cast<GroupAccess*>(&group);
    GroupAccess* parent = GroupAccess::parentOf(&group);
    if (!access || !parent || parent->asGroupNodlet() != root || !runner_ ||
        !(runner_->runsAlone() || besideWorkers(group)))
        return false;
    if (auto known = fenceableGroups_.find(&group); known != fenceableGroups_.end())
        return known->second.fenceable;
    const NodletRunState& state = NodletRunState::of(group);
    const bool pins = leftWithItsPins(group) || groupLeftWithItsFrames(group);
    std::vector<Nodlet*> ticks;
    const bool alone = pins && !state.workerOwned && !state.ticksAfter && !state.runsAhead &&
                       !NodletRunState::pulledByDriver(group) && !dynamic_cast<WrapperNodlet*>(&group) &&
                       runOnlyByWalks(*access, false, &ticks);
    keepFenceable(group, alone, ticks);
    return alone;
}

bool NodletInstance::runOnlyByWalks(GroupAccess& group, bool aside, std::vector<Nodlet*>* ticks,
                                    std::vector<Nodlet*>* items)
{
    std::vector<Nodlet*> members;
    group.getChildren(members);
    for (Nodlet* m : members) {
        const NodletRunState& state = NodletRunState::of(*m);
        auto* nested = dynamic_cast<GroupAccess*>(m);
        // Every group is a sync source by kind; one holding a syncable
        // member joins the sources' pass, which leaves it as it stands all
        // the same (nestedGroupPassesAside).
        const bool source = dynamic_cast<SyncSource*>(m) && !passesStandAside(*m) && !nestedGroupPassesAside(*m);
        // Ticked after the block: fenced beside the group where its tick
        // leaves it so (fenceGroupTicks).
        const bool ticked = state.ticksAfter && !(ticks && !aside && tickLeftWithGroup(*m));
        const bool item = items && state.workerOwned && state.walkedItem.load(std::memory_order_acquire);
        if ((state.workerOwned && !item) || ticked || state.runsAhead || NodletRunState::pulledByDriver(*m) ||
            (aside ? (dynamic_cast<ClockListener*>(m) && !tickedByNoClock(*m)) || dynamic_cast<FFTSyncListener*>(m)
                   : !ticksStandAside(*m)) ||
            (dynamic_cast<WrapperNodlet*>(m) && (aside || !adapterLeftWithGroup(*m, ticks))) || source)
            return false;
        if (state.ticksAfter && ticks)
            ticks->push_back(m);
        if (item)
            items->push_back(m);
        if (nested && !runOnlyByWalks(*nested, aside, ticks, items))
            return false;
    }
    return true;
}

void NodletInstance::membersChanged()
{
    fenceableGroups_.clear();
}

bool NodletInstance::lockGraphStep(std::initializer_list<Nodlet*> changed)
{
    HandoverMutex* lock = getGraphLock();
    if (!lock)
        return false;
    freeFencedCables();
    // Inside a hold, only what the walks kept running reach is fenced;
    // outside one, every module changed (the step compiles new walks at
    // once, which the blocks take over as soon as they are published).
    const bool held = stepsBesideBlocks();
    if (held && builtAside(changed))
        return lock->lockBeside();
    GroupAccess* rootGroup = document_ ? document_->getRootGroup() : nullptr;
    Nodlet* root = rootGroup ? rootGroup->asGroupNodlet() : nullptr;
    bool beside = root && (held || fencesOutsideHolds());
    HandoverMutex::Fences fences;
    for (Nodlet* m : changed) {
        if (!beside || !m || (held && !reachedByBlocks(*m, root)))
            continue;
        Nodlet* fence = fenceFor(*m, root, held || cableOfTopLevel(changed, root));
        HandoverMutex::Fence* flag = fence ? &NodletRunState::of(*fence).fenced : nullptr;
        // A cable inside a group, or a member leaving it: one fence.
        if (flag && fences.holds(flag))
            continue;
        if (flag)
            fences.add(flag);
        else
            beside = false;
        if (beside && fence)
            beside = fenceAdapterTicks(*fence, fences);
        if (beside && fence)
            fenceGroupTicks(*fence, fences);
    }
    if (beside && !fences.empty())
        beside = fenceOwnTicks(changed, root, fences);
    if (!beside || (!held && fences.empty()))
        return lock->lock();
    return !fences.empty() ? lock->lockFenced(fences) : lock->lockBeside();
}

void NodletInstance::cableMade(Nodlet& producer, Nodlet& listener)
{
    // Outside a hold the walks compiled at once name what feeds them.
    if (!stepsBesideBlocks() || NodletRunState::of(producer).feedsBlocks)
        return;
    GroupAccess* rootGroup = document_ ? document_->getRootGroup() : nullptr;
    Nodlet* root = rootGroup ? rootGroup->asGroupNodlet() : nullptr;
    if (root && reachedByBlocks(listener, root))
        markFeedsBlocks(producer);
}

void NodletInstance::markFeedsBlocks(Nodlet& module)
{
    // What pulls the module reads what feeds it: its cables' producers and,
    // for a group's input pin, what feeds the group.
    std::vector<Nodlet*> pending{&module};
    while (!pending.empty()) {
        Nodlet* m = pending.back();
        pending.pop_back();
        NodletRunState& state = NodletRunState::of(*m);
        if (state.feedsBlocks)
            continue;
        state.feedsBlocks = true;
        for (const InputConnection* c : m->getInputConnections())
            if (c && c->producer)
                pending.push_back(c->producer);
        if (GroupAccess* group = GroupAccess::parentOf(m); group && group->getInputPinModule() == m)
            if (Nodlet* outer = group->asGroupNodlet())
                pending.push_back(outer);
    }
}

void NodletInstance::freeRetired(bool settle)
{
    if (retired_.empty() && retiredCables_.empty() && unlinkedListeners_.empty())
        return;
    // Every block begun from here on runs the walks published last (a
    // block begun before is waited out), which gather nothing for an input
    // that lost its cables: it reads silence again.
    if (settle) {
        settleBlocks();
        silenceUnlinkedInputs();
    }
    unlinkedListeners_.clear();
    std::vector<Nodlet*> modules;
    modules.swap(retired_);
    std::vector<InputConnection*> cables;
    cables.swap(retiredCables_);
    // A group freed here holds changes of its own: they concern no walk
    // (none names it), so they leave nothing to compile.
    const bool schedule = schedulePending_.load(std::memory_order_acquire);
    const bool walks = walksPending_.load(std::memory_order_acquire);
    flushing_ = true;
    for (InputConnection* cable : cables)
        delete cable;
    for (Nodlet* module : modules)
        delete module;
    flushing_ = false;
    schedulePending_.store(schedule, std::memory_order_release);
    walksPending_.store(walks, std::memory_order_release);
}

void NodletInstance::holdGraphChanges()
{
    if (onGuiThread() && holds_++ == 0)
        fenceableGroups_.clear();
}

void NodletInstance::releaseGraphChanges()
{
    if (!onGuiThread() || holds_ == 0 || --holds_ > 0)
        return;
    heldScheduleEmptied_ = false;
    silenceSettled_ = false;
    heldWalksEmptied_.clear();
    fenceableGroups_.clear();
    if (!runner_) {
        freeRetired(false);
        return;
    }
    // Blocks held for a load the hold ended in run again at its end. A
    // group the end of a hold frees compiles nothing.
    if (getLoading() != 0 || flushing_)
        return;
    publishPending();
}

void NodletInstance::setLoading(int32_t v)
{
    loading_.store(v, std::memory_order_release);
    if (v != 0 || !onGuiThread() || holds_ > 0)
        return;
    publishPending();
}

void NodletInstance::publishPending()
{
    // The groups' walks first: a schedule naming a group whose walk is not
    // yet compiled would have its block pull the group's members.
    returnHeldToPasses();
    if (walksPending_.load(std::memory_order_acquire))
        publishWalks();
    if (schedulePending_.load(std::memory_order_acquire))
        publishSchedule();
    blocksHeld_.store(false, std::memory_order_release);
    fade_.store(kNoFade, std::memory_order_release);
    freeRetired(true);
}

void NodletInstance::publishSchedule(Nodlet* unread)
{
    if (!runner_)
        return;
    schedulePending_.store(false, std::memory_order_relaxed);
    std::vector<Nodlet*> members;
    collectRootMembers(members, false);
    std::vector<Nodlet*> part = BlockSchedule::drivenPart(members);
    if (unread)
        addUnreadPart(members, *unread, part);
    // What the schedule names, and what it reads as it stands (a disabled
    // producer), is reached by blocks until a later one is settled.
    ++walkGeneration_;
    for (Nodlet* m : part) {
        NodletRunState::of(*m).walkedIn = walkGeneration_;
        for (const InputConnection* c : m->getInputConnections())
            if (c && c->producer)
                NodletRunState::of(*c->producer).walkedIn = walkGeneration_;
    }
    runner_->publish(part);
}

void NodletInstance::publishWalks()
{
    walksPending_.store(false, std::memory_order_relaxed);
    std::vector<Nodlet*> members;
    collectRootMembers(members, false);
    for (Nodlet* m : members)
        publishNestedWalks(*m);
}

} // namespace tarvik
