// The worker items' part of a compiled schedule: which modules are items
// and what is walked before them, each item's inputs as an entry of its own,
// and the item's block on the thread that runs it.
#include "engine/walk/BlockSchedule.h"
#include "engine/walk/BlockSchedulePlan.h"

#include "engine/NodletRunDetail.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/context/GroupAccess.h"
#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvik {

void BlockSchedule::itemEntriesPass(Plan& plan)
{
    std::unordered_map<Nodlet*, uint32_t> itemIndex;
    for (uint32_t i = 0; i < workerRuns_.size(); ++i)
        itemIndex[&workerRuns_[i].state->module] = i;
    nodeEntriesPass(plan, itemIndex);
    for (uint32_t i = 0; i < workerRuns_.size(); ++i) {
        WorkerItem& run = workerRuns_[i];
        Nodlet* m = &run.state->module;
        if (!dspInfo_)
            dspInfo_ = m->getDSPInfo();
        // Built as a walked entry would be, then kept apart: the walk never
        // runs it, and no sum is added up after it.
        plan.compilingItem = true;
        addEntry(m, plan);
        plan.compilingItem = false;
        Entry entry = entries_.back();
        entries_.pop_back();
        plan.after.pop_back();
        plan.position.erase(m);
        // An item that reads a module only the pull runs (one outside the
        // list, or one upstream of items that reads such a one) keeps
        // gathering through the pull. One its driver runs or an end ticked
        // after the block is gathered for (runItemEntry).
        if (entry.pulled != PullReason::None || m == plan.collector)
            continue;
        ItemEntry item{entry, 0, 0, 0, 0};
        compileReads(m, plan, itemIndex, item);
        markCablesBack(entry, plan);
        run.entry = static_cast<uint32_t>(itemEntries_.size());
        itemEntries_.push_back(item);
    }
}

void BlockSchedule::markCablesBack(const Entry& entry, Plan& plan) const
{
    // An event cable back from an item on a cycle of items hands over the
    // events its producer holds from the block before, as a sample cable
    // back does: that producer waits for this entry through the cycle, so
    // its lanes stay put while they are read.
    for (uint32_t k = entry.firstCable; k < entry.firstCable + entry.cableCount; ++k)
        if (plan.readsBack(cables_[k]->producer, entry.module))
            plan.cablesBack.push_back(k);
}

void BlockSchedule::lateCablesPass(const Plan& plan)
{
    lateCables_ = eventCables_;
    auto mark = [&](const Entry& e) {
        for (uint32_t k = e.firstCable; k < e.firstCable + e.cableCount; ++k)
            if (plan.checkedWhenLate(cables_[k]->producer, e.module))
                lateCables_[k].workerOwned = true;
    };
    for (uint32_t i = 0; i < firstMain_; ++i)
        mark(entries_[i]);
    for (const ItemEntry& item : itemEntries_)
        mark(item.entry);
    for (const ItemEntry& node : nodeEntries_)
        mark(node.entry);
}

void BlockSchedule::runItem(const void* item, uint64_t stamp)
{
    const auto& run = *static_cast<const WorkerItem*>(item);
    NodletRunState& state = *run.state;
    if (run.schedule->leavesItem(run, stamp))
        return;
    // Claimed for the stamp: an item a reader ran first is done here. A
    // pulled one gathers through the pull (PullReason::ItemReadsPulled).
    if (run.entry == kPulledItem || !NodletRunState::scheduledEnabled(state.module)) {
        if (state.takeWalkClaim(stamp))
            state.runClaimedEvaluation(stamp, run.sourceCount ? &BlockSchedule::runItemSources : nullptr, &run);
        return;
    }
    run.schedule->runItemEntry(run, stamp);
}

void BlockSchedule::runItemEntry(const WorkerItem& run, uint64_t stamp) const
{
    NodletRunState& state = *run.state;
    if (!state.takeWalkClaim(stamp))
        return;
    const ItemEntry& item = itemEntries_[run.entry];
    if (!earlyReadsDone(item, stamp))
        catchUpEarly(stamp, true);
    // One still busy on a late worker past the deadline reads as silence.
    const bool late = !earlyReadsDone(item, stamp);
    NodletClaim claimed(state);
    if (run.sourceCount)
        runItemSources(&run, stamp);
    runReads(item, stamp);
    const bool gathered = item.entry.kind == EntryKind::Gathered;
    runCompiled(item.entry, stamp, late, gathered);
    if (gathered && NodletRunState::pulledByDriver(state.module)) {
        // Its driver runs it after the block on these inputs; the claim is
        // released without the stamp (written before the release, so the
        // driver's claim sees it).
        state.gatheredStamp = stamp;
        return;
    }
    if (gathered)
        state.closeGathering(stamp);
    claimed.finish(stamp);
}

void BlockSchedule::workerItemsPass(const std::vector<Nodlet*>& modules, Plan& plan)
{
    for (Nodlet* m : order_) {
        if (NodletRunState::of(*m).workerOwned) {
            plan.items.insert(m);
            workerItems_.push_back(&NodletRunState::of(*m));
        }
    }
    // An enabled worker-owned module that no entry runs is left to the
    // pool's passes (orderPass walks from each, so one is only where a walk
    // cannot start from it). Those inside a listed group are its
    // walk's items, left to the passes only while that walk is not there
    // (needsWorkerPasses).
    std::vector<Nodlet*> inside;
    for (Nodlet* m : modules) {
        if (NodletRunState::scheduledEnabled(*m) && NodletRunState::of(*m).workerOwned && !plan.items.count(m))
            workerPasses_ = true;
        if (auto* group = dynamic_cast<GroupAccess*>(m))
            group->getChildren(inside);
    }
    while (!inside.empty()) {
        Nodlet* m = inside.back();
        inside.pop_back();
        if (NodletRunState::of(*m).workerOwned)
            nestedWorkers_.push_back(&NodletRunState::of(*m));
        if (auto* group = dynamic_cast<GroupAccess*>(m))
            group->getChildren(inside);
    }

    // Everything a worker item may pull.
    std::vector<Nodlet*> pending(plan.items.begin(), plan.items.end());
    while (!pending.empty()) {
        Nodlet* m = pending.back();
        pending.pop_back();
        for (const InputConnection* c : m->getInputConnections())
            if (!plan.items.count(c->producer) && plan.shared.insert(c->producer).second)
                pending.push_back(c->producer);
    }

    // The pull evaluation reads cables from worker-owned producers, and from
    // modules that read such cables themselves, after the others: sums and
    // event merges here take the cables in the same order.
    for (bool grew = true; grew;) {
        grew = false;
        for (Nodlet* m : order_) {
            if (plan.deferred.count(m))
                continue;
            bool waits = NodletRunState::of(*m).workerOwned;
            for (const InputConnection* c : m->getInputConnections())
                waits = waits || plan.deferred.count(c->producer) || NodletRunState::of(*c->producer).workerOwned;
            if (waits)
                grew = plan.deferred.insert(m).second;
        }
    }
    // So are a disabled worker-owned module's, which no walk lists.
    for (Nodlet* m : order_)
        for (const InputConnection* c : m->getInputConnections())
            if (NodletRunState::of(*c->producer).workerOwned)
                plan.deferred.insert(c->producer);

    // What the worker items read is walked before they start, so their pull
    // finds it done: the modules upstream of them that read no worker item,
    // directly or through others. The rest of that part is pulled.
    for (Nodlet* m : order_)
        if (plan.shared.count(m) && !plan.deferred.count(m) && !NodletRunState::pulledByDriver(*m) &&
            m != plan.collector)
            plan.early.insert(m);
    for (bool shrank = true; shrank;) {
        shrank = false;
        for (auto it = plan.early.begin(); it != plan.early.end();) {
            bool keep = true;
            for (const InputConnection* c : (*it)->getInputConnections())
                keep = keep && plan.walkable(c) &&
                       (!plan.shared.count(c->producer) || plan.early.count(c->producer) ||
                        !NodletRunState::scheduledEnabled(*c->producer));
            if (keep) {
                ++it;
            } else {
                it = plan.early.erase(it);
                shrank = true;
            }
        }
    }
    nodesPlan(plan);
}

std::vector<Nodlet*> BlockSchedule::groupWalkPart(const std::vector<Nodlet*>& members, Nodlet* end)
{
    std::vector<Nodlet*> part = drivenPart(members, end);
    if (!end)
        return part;
    // Without an end, the worker-owned members seed the part.
    const std::vector<Nodlet*> workers = drivenPart(members);
    std::unordered_set<Nodlet*> kept(part.begin(), part.end());
    const size_t before = kept.size();
    kept.insert(workers.begin(), workers.end());
    if (kept.size() == before)
        return part;
    part.clear();
    for (Nodlet* m : members)
        if (kept.count(m))
            part.push_back(m);
    return part;
}

PullReason BlockSchedule::pullReason(const Nodlet& module) const
{
    const NodletRunState& state = NodletRunState::of(const_cast<Nodlet&>(module));
    for (const WorkerItem& run : workerRuns_)
        if (run.state == &state)
            return run.entry == kPulledItem ? PullReason::ItemReadsPulled : PullReason::None;
    for (const Entry& e : entries_)
        if (e.module == &module)
            return e.pulled;
    // Left by every walk (walkedItem), it runs in the pool's passes.
    if (state.workerOwned && NodletRunState::scheduledEnabled(module) &&
        !state.walkedItem.load(std::memory_order_acquire))
        return PullReason::WorkerPasses;
    return PullReason::None;
}

std::optional<EntryKind> BlockSchedule::entryKind(const Nodlet& module) const
{
    for (const Entry& e : entries_)
        if (e.module == &module)
            return e.kind;
    for (const WorkerItem& run : workerRuns_)
        if (&run.state->module == &module)
            return run.entry == kPulledItem ? EntryKind::Pulled : itemEntries_[run.entry].entry.kind;
    return std::nullopt;
}

bool BlockSchedule::needsWorkerPasses() const
{
    if (workerPasses_)
        return true;
    for (const NodletRunState* state : nestedWorkers_)
        if (!state->walkedItem.load(std::memory_order_acquire))
            return true;
    return false;
}

} // namespace tarvik
