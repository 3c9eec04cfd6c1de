// The worker items' part of a compiled schedule: each item's inputs as an
// entry of its own, and the item's block on the thread that runs it.
#include "engine/BlockSchedule.h"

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
    for (uint32_t k = 0; k < order_.size(); ++k)
        plan.orderAt[order_[k]] = k;
    for (uint32_t i = 0; i < workerRuns_.size(); ++i) {
        WorkerItem& run = workerRuns_[i];
        Nodlet* m = &run.state->module;
        if (!dspInfo_)
            dspInfo_ = m->getDSPInfo();
        // An event cable back keeps the pull, which hands over the events
        // its producer holds from the block before.
        bool eventsBack = false;
        for (const InputConnection* c : m->getInputConnections())
            eventsBack = eventsBack || (itemIndex.count(c->producer) && plan.readsBack(c->producer, m) &&
                                        c->listenerInput->type != SignalSample);
        if (eventsBack)
            continue;
        // Built as a walked entry would be, then kept apart: the walk never
        // runs it, and no sum is added up after it.
        addEntry(m, plan);
        Entry entry = entries_.back();
        entries_.pop_back();
        plan.after.pop_back();
        plan.position.erase(m);
        // An item that reads a module only the pull runs (one that reads a
        // worker item itself, or one its driver runs) or one outside the
        // list keeps gathering through the pull.
        if (entry.pulled || entry.driven)
            continue;
        ItemEntry item{entry, static_cast<uint32_t>(itemReads_.size()), 0,
                       static_cast<uint32_t>(itemEarly_.size()), 0};
        for (const InputConnection* c : m->getInputConnections()) {
            const auto at = itemIndex.find(c->producer);
            if (at == itemIndex.end()) {
                NodletRunState* early = &NodletRunState::of(*c->producer);
                if (std::find(itemEarly_.begin() + item.firstEarly, itemEarly_.end(), early) == itemEarly_.end()) {
                    itemEarly_.push_back(early);
                    ++item.earlyCount;
                }
                continue;
            }
            // A cable back from an item on a cycle of items reads the block
            // before: its producer is not waited for. That producer waits
            // for this item through the cycle, so its block stays put while
            // it is read.
            if (plan.readsBack(c->producer, m))
                continue;
            const auto first = itemReads_.begin() + item.firstRead;
            if (std::find(first, itemReads_.end(), at->second) == itemReads_.end()) {
                itemReads_.push_back(at->second);
                ++item.readCount;
            }
        }
        run.entry = static_cast<uint32_t>(itemEntries_.size());
        itemEntries_.push_back(item);
    }
}

void BlockSchedule::runItem(const void* item, uint64_t stamp)
{
    const auto& run = *static_cast<const WorkerItem*>(item);
    NodletRunState& state = *run.state;
    if (run.entry == kPulledItem || !NodletRunState::scheduledEnabled(state.module)) {
        state.evaluateWithPrelude(stamp, run.sourceCount ? &BlockSchedule::runItemSources : nullptr, &run);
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
    // A module walked before the items skips a block while a worker late
    // from the block before still has it: this block's pull runs it then.
    for (uint32_t k = 0; k < item.earlyCount; ++k)
        if (itemEarly_[item.firstEarly + k]->lastStamp.load(std::memory_order_acquire) != stamp) {
            state.runClaimedEvaluation(stamp, run.sourceCount ? &BlockSchedule::runItemSources : nullptr, &run);
            return;
        }
    NodletClaim claimed(state);
    if (run.sourceCount)
        runItemSources(&run, stamp);
    // The barrier hands items out in no order: an item read here and not
    // yet claimed runs here first, one busy elsewhere is waited for.
    for (uint32_t k = 0; k < item.readCount; ++k) {
        const WorkerItem& producer = workerRuns_[itemReads_[item.firstRead + k]];
        NodletRunState& p = *producer.state;
        if (p.lastStamp.load(std::memory_order_acquire) == stamp)
            continue;
        if (producer.entry != kPulledItem && NodletRunState::scheduledEnabled(p.module))
            runItemEntry(producer, stamp);
        if (p.lastStamp.load(std::memory_order_acquire) != stamp)
            p.waitForStamp(stamp);
    }
    const Entry& e = item.entry;
    const DSPInfo* dsp = state.module.getDSPInfo();
    if (e.direct)
        pointDirectInputs(e);
    else
        gather(e, stamp, dsp ? dsp->bufferSize : 0);
    if (e.events)
        state.gatherScheduledCables(cables_.data() + e.firstCable, e.cableCount, stamp);
    state.runScheduled(stamp, state.processesPlainly());
    claimed.finish(stamp);
}

} // namespace tarvik
