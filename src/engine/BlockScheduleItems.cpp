// The worker items' part of a compiled schedule: each item's inputs as an
// entry of its own, and the item's block on the thread that runs it.
#include "engine/BlockSchedule.h"
#include "engine/BlockSchedulePlan.h"

#include "engine/NodletRunDetail.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"

#include <algorithm>
#include <unordered_map>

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
        addEntry(m, plan);
        Entry entry = entries_.back();
        entries_.pop_back();
        plan.after.pop_back();
        plan.position.erase(m);
        // An item that reads a module only the pull runs (one its driver
        // runs, or one upstream of items that is no node) or one outside
        // the list keeps gathering through the pull.
        if (entry.pulled || entry.driven)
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
    for (const Entry& e : entries_)
        if (e.early)
            mark(e);
    for (const ItemEntry& item : itemEntries_)
        mark(item.entry);
    for (const ItemEntry& node : nodeEntries_)
        mark(node.entry);
}

void BlockSchedule::runItem(const void* item, uint64_t stamp)
{
    const auto& run = *static_cast<const WorkerItem*>(item);
    NodletRunState& state = *run.state;
    // Claimed for the stamp: an item a reader ran first is done here.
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
    runCompiled(item.entry, stamp, late);
    claimed.finish(stamp);
}

} // namespace tarvik
