// The DSP and polyphony adapters that a step of an edit may leave as they
// stand (NodletInstance.h).
#include "engine/NodletInstance.h"

#include "engine/walk/BlockRunner.h"
#include "engine/walk/BlockSchedule.h"
#include "engine/NodletRunState.h"
#include "engine/services/PatchDocument.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/FFTSync.h"
#include "model/context/GroupAccess.h"
#include "model/groups/NodletGroup.h"
#include "model/module/WrapperNodlet.h"
#include "model/sync/SyncSource.h"
#include "util/threads/HandoverMutex.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace tarvik {

namespace {

// A member the clock of its DSP adapter's own settings ticks: that clock
// runs in the adapter's block alone, which a fenced adapter does not run.
bool tickedByItsAdapter(Nodlet& member)
{
    auto* listener = dynamic_cast<ClockListener*>(&member);
    DSPInfo* dsp = member.getDSPInfo();
    return listener && !dynamic_cast<FFTSyncListener*>(&member) && dsp && dsp->clock &&
           (dsp->clock->hasPreClockListener(listener) || dsp->clock->hasPostClockListener(listener));
}

} // namespace

bool NodletInstance::adapterFenceable(WrapperNodlet& adapter)
{
    // An adapter runs its groups itself, in its own block, and reads its
    // inputs there alone (its groups' input pins borrow them for the
    // block): left by the walk, it keeps the samples of its block before,
    // and nothing else reads what a cable into or out of it changes, as
    // long as nothing but its own walks, and ticks whose fences stand
    // beside its own, runs its groups' members. Its own lock stays its own:
    // a change of its rate or voices silences it alone.
    if (!leftWithItsPins(adapter) || dynamic_cast<GroupAccess*>(&adapter) || dynamic_cast<ClockListener*>(&adapter) ||
        dynamic_cast<FFTSyncListener*>(&adapter) || dynamic_cast<SyncSource*>(&adapter))
        return false;
    return adapterMembersLeft(adapter, nullptr);
}

bool NodletInstance::adapterMembersLeft(WrapperNodlet& adapter, std::vector<Nodlet*>* ticks)
{
    std::vector<Nodlet*> groups;
    adapter.getRunGroups(groups);
    for (Nodlet* g : groups) {
        auto* group = dynamic_cast<GroupAccess*>(g);
        if (!group || !groupMembersLeft(*group, ticks))
            return false;
    }
    return true;
}

bool NodletInstance::groupMembersLeft(GroupAccess& group, std::vector<Nodlet*>* ticks)
{
    // What the adapter's block runs stands still with it. A member the
    // instance's clock ticks (a display inside a polyphony adapter's voice,
    // or a plug-in) is ticked all the same: fenced beside the adapter, its
    // tick leaves it as it stands. Nothing else may run a member: a worker
    // (but as an item of its group's walk, fenced beside the adapter too),
    // a driver, a walk run ahead, a sync source's pass that reads cables,
    // another adapter.
    std::vector<Nodlet*> members;
    group.getChildren(members);
    for (Nodlet* m : members) {
        const NodletRunState& state = NodletRunState::of(*m);
        if ((state.workerOwned && !workerLeftWithAdapter(*m, ticks)) || state.runsAhead ||
            NodletRunState::pulledByDriver(*m) || dynamic_cast<WrapperNodlet*>(m))
            return false;
        if (auto* nested = dynamic_cast<GroupAccess*>(m)) {
            if (!groupMembersLeft(*nested, ticks))
                return false;
            continue;
        }
        auto* source = dynamic_cast<SyncSource*>(m);
        if (source && !source->passesBesideEdits())
            return false;
        // A plug-in that no clock ticks: only the adapter's walks run it.
        if (tickedByNoClock(*m))
            continue;
        if ((!dynamic_cast<ClockListener*>(m) && !dynamic_cast<FFTSyncListener*>(m)) || tickedByItsAdapter(*m))
            continue;
        if (!ticksStandAside(*m))
            return false;
        if (ticks)
            ticks->push_back(m);
    }
    return true;
}

bool NodletInstance::fenceAdapterTicks(Nodlet& fenced, HandoverMutex::Fences& fences)
{
    auto* adapter = dynamic_cast<WrapperNodlet*>(&fenced);
    if (!adapter)
        return true;
    std::vector<Nodlet*> ticks;
    if (!adapterMembersLeft(*adapter, &ticks))
        return false;
    for (Nodlet* m : ticks)
        fences.add(&NodletRunState::of(*m).fenced);
    return true;
}

bool NodletInstance::lockFencing(Nodlet& fenced, HandoverMutex& lock)
{
    HandoverMutex::Fences fences;
    fences.add(&NodletRunState::of(fenced).fenced);
    if (!fenceAdapterTicks(fenced, fences))
        return lock.lock();
    fenceGroupTicks(fenced, fences);
    return lock.lockFenced(fences);
}

bool NodletInstance::nestedAdapterLeft(Nodlet& module)
{
    // Left with the group that holds it, the adapter does not run, nor do
    // its groups: a member the instance's clock ticks would be ticked all
    // the same, its fence not raised with the group's.
    auto* adapter = dynamic_cast<WrapperNodlet*>(&module);
    if (!adapter || dynamic_cast<GroupAccess*>(&module) || dynamic_cast<ClockListener*>(&module) ||
        dynamic_cast<FFTSyncListener*>(&module) || dynamic_cast<SyncSource*>(&module))
        return false;
    std::vector<Nodlet*> ticks;
    return adapterMembersLeft(*adapter, &ticks) && ticks.empty();
}

void NodletInstance::placeAdapterGroups(Nodlet& module, std::unordered_map<const Nodlet*, Nodlet*>& places,
                                        std::vector<std::pair<GroupAccess*, Nodlet*>>& pending, Nodlet* outer)
{
    // A group made a polyphony adapter's first voice, or put inside a DSP
    // adapter, loses the cables it had in the patch: silencing its inputs
    // at the hold's end is a step inside the adapter.
    auto* adapter = dynamic_cast<WrapperNodlet*>(&module);
    if (!adapter)
        return;
    std::vector<Nodlet*> groups;
    adapter->getRunGroups(groups);
    for (Nodlet* g : groups)
        if (auto* group = dynamic_cast<GroupAccess*>(g)) {
            places.emplace(g, outer ? outer : &module);
            pending.emplace_back(group, outer ? outer : &module);
        }
}

bool NodletInstance::runByAnAdapter(Nodlet& group, Nodlet* root)
{
    // An adapter's groups name the adapter's parent as their own, but are
    // none of its members: the adapter runs them in its own block. A group
    // being built is none of its parent's members yet either, and nothing
    // runs it: only a group an adapter there names is an adapter's.
    auto* parent = dynamic_cast<NodletGroup*>(root);
    return parent && GroupAccess::parentOf(&group) == parent && parent->getNodlet(group.uidRef()) != &group &&
           adapterRunning(group, root);
}

Nodlet* NodletInstance::adapterRunning(Nodlet& group, Nodlet* root)
{
    auto* parent = dynamic_cast<NodletGroup*>(root);
    auto* own = dynamic_cast<NodletGroup*>(&group);
    auto* adapter = parent && own && !own->wrapperOwnerUID.empty()
                        ? dynamic_cast<WrapperNodlet*>(parent->getNodlet(own->wrapperOwnerUID))
                        : nullptr;
    if (!adapter)
        return nullptr;
    std::vector<Nodlet*> groups;
    adapter->getRunGroups(groups);
    return std::find(groups.begin(), groups.end(), &group) != groups.end() ? adapter : nullptr;
}

Nodlet* NodletInstance::adapterFenceFor(Nodlet& adapter, Nodlet& module, Nodlet* root, bool held) const
{
    // A step inside one of its groups fences the adapter that runs it;
    // outside a hold only one that leaves the group itself as it is (a
    // cable between its members or its pins), as for a group of the top
    // level.
    if (!held && GroupAccess::parentOf(&module) == GroupAccess::parentOf(&adapter) && runByAnAdapter(module, root))
        return nullptr;
    return fenceable(adapter, root) ? &adapter : nullptr;
}

bool NodletInstance::leftAsAWhole(Nodlet& module) const
{
    // The checks of fenceable and groupFenceable but the module's place:
    // the command has taken it out of the patch, and only the walks the
    // hold keeps running reach it.
    if (!runner_ || !(runner_->runsAlone() || besideWorkers(module)))
        return false;
    const NodletRunState& state = NodletRunState::of(module);
    if (state.workerOwned || state.ticksAfter || state.runsAhead || NodletRunState::pulledByDriver(module))
        return false;
    if (auto* adapter = dynamic_cast<WrapperNodlet*>(&module))
        return adapterFenceable(*adapter);
    auto* group = dynamic_cast<GroupAccess*>(&module);
    return group && leftWithItsPins(module) && runOnlyByWalks(*group);
}

bool NodletInstance::lockAdapting(Nodlet& module)
{
    // Making a DSP adapter resets its group's settings (the members' buffers
    // built anew for the inner rate), and taking it apart resets them back:
    // fenced, the walks leave the group, or the adapter that runs it, as it
    // stands while that runs, and play the rest of the patch.
    HandoverMutex* lock = getGraphLock();
    if (!lock)
        return false;
    if (!stepsBesideBlocks() || !leftAsAWhole(module))
        return lock->lock();
    return lockFencing(module, *lock);
}

bool NodletInstance::lockAdopting(Nodlet& group, Nodlet& adapter, const std::vector<Nodlet*>& readers)
{
    HandoverMutex* lock = getGraphLock();
    if (!lock)
        return false;
    if (!stepsBesideBlocks() || !leftAsAWhole(group))
        return lock->lock();
    GroupAccess* rootGroup = document_ ? document_->getRootGroup() : nullptr;
    Nodlet* root = rootGroup ? rootGroup->asGroupNodlet() : nullptr;
    HandoverMutex::Fences fences;
    fences.add(&NodletRunState::of(group).fenced);
    fenceGroupTicks(group, fences);
    // The adapter is in no walk yet, but the walks published in the step
    // run it: its fence stands from the step's start.
    std::vector<Nodlet*> fenced{&adapter};
    fenced.insert(fenced.end(), readers.begin(), readers.end());
    for (Nodlet* m : fenced) {
        Nodlet* fence = root ? fenceFor(*m, root, true) : nullptr;
        if (!fence || !fenceAdapterTicks(*fence, fences))
            return lock->lock();
        fences.add(&NodletRunState::of(*fence).fenced);
        fenceGroupTicks(*fence, fences);
    }
    return lock->lockFenced(fences);
}

void NodletInstance::publishHeldChanges(Nodlet& adapter)
{
    if (!stepsBesideBlocks())
        return;
    // As at the hold's end, the groups' walks before the schedule that names
    // them; a block begun before runs the walks it took over, over modules
    // that all still exist.
    if (walksPending_.load(std::memory_order_acquire))
        publishWalks();
    publishSchedule(&adapter);
}

void NodletInstance::addUnreadPart(const std::vector<Nodlet*>& members, Nodlet& unread, std::vector<Nodlet*>& part)
{
    // No end reads the adapter before its readers are turned to it: the
    // schedule runs it, and what it reads, all the same, in the members'
    // order as drivenPart gives it.
    if (std::find(part.begin(), part.end(), &unread) != part.end())
        return;
    const std::vector<Nodlet*> extra = BlockSchedule::drivenPart(members, &unread, true);
    std::unordered_set<Nodlet*> kept(part.begin(), part.end());
    kept.insert(extra.begin(), extra.end());
    part.clear();
    for (Nodlet* m : members)
        if (kept.count(m) != 0)
            part.push_back(m);
}

void NodletInstance::topLevelFirst(std::vector<Nodlet*>& listeners,
                                   const std::unordered_map<const Nodlet*, Nodlet*>& places)
{
    // A reader of a new polyphony adapter lost its cables from the group the
    // adapter took in: silenced after the group's inputs, which fence the
    // adapter, it would gather silence for the fenced adapter in that step.
    // The modules of the top level go first.
    std::stable_partition(listeners.begin(), listeners.end(), [&](Nodlet* listener) {
        auto place = places.find(listener);
        return place != places.end() && place->second == listener;
    });
}

} // namespace tarvik
