// The nodes of a compiled schedule: the modules upstream of worker items
// that read a worker item, run on the first thread that needs them.
#include "engine/walk/BlockSchedule.h"
#include "engine/walk/BlockSchedulePlan.h"

#include "engine/NodletRunDetail.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"

#include <algorithm>
#include <unordered_map>

namespace tarvik {

void BlockSchedule::nodesPlan(Plan& plan) const
{
    for (uint32_t k = 0; k < order_.size(); ++k)
        plan.orderAt[order_[k]] = k;
    // A module its driver runs is read as it stands only while nothing
    // upstream of the items pulls: a pull would run it there, on the thread
    // of that item, while a node or item reads it.
    for (bool standing : {true, false}) {
        plan.driversStand = standing;
        plan.nodes.clear();
        for (Nodlet* m : order_) {
            const NodletRunState& state = NodletRunState::of(*m);
            if (plan.shared.count(m) && !plan.early.count(m) && !plan.items.count(m) && !state.workerOwned &&
                !plan.gatheredOnly(m))
                plan.nodes.insert(m);
        }
        shrinkNodes(plan);
        if (!plan.pullsUpstream(order_))
            return;
    }
}

void BlockSchedule::shrinkNodes(Plan& plan)
{
    // Every producer read as it stands (a cable back, a module its driver
    // runs after the walk, a disabled module) or an item, a module walked
    // before the items or another node earlier in the walk's order: a
    // node's reads are done before it runs.
    for (bool shrank = true; shrank;) {
        shrank = false;
        for (auto it = plan.nodes.begin(); it != plan.nodes.end();) {
            bool keep = true;
            for (const InputConnection* c : (*it)->getInputConnections()) {
                Nodlet* p = c->producer;
                keep = keep && plan.walkable(c) &&
                       (plan.readsStanding(p) ||
                        (plan.orderAt.count(p) && (plan.readsBack(p, *it) || plan.items.count(p) ||
                                                   plan.early.count(p) || plan.nodes.count(p))));
            }
            if (keep) {
                ++it;
            } else {
                it = plan.nodes.erase(it);
                shrank = true;
            }
        }
    }
}

void BlockSchedule::compileReads(Nodlet* m, const Plan& plan, const std::unordered_map<Nodlet*, uint32_t>& itemIndex,
                                 ItemEntry& item)
{
    item.firstRead = static_cast<uint32_t>(itemReads_.size());
    item.firstEarly = static_cast<uint32_t>(itemEarly_.size());
    item.firstNode = static_cast<uint32_t>(nodeReads_.size());
    for (const InputConnection* c : m->getInputConnections()) {
        NodletRunState& p = NodletRunState::of(*c->producer);
        // Read as it stands, never waited for: a cable back from a module on
        // a cycle through this one (an item or node at or after it in the
        // walk's order: the block before, which stays put because that
        // producer waits for this one through the cycle), or a module its
        // driver runs after the walk, as the walk reads it.
        if (plan.readsBack(c->producer, m) || plan.readsStanding(c->producer))
            continue;
        if (const auto node = plan.nodeAt.find(c->producer); node != plan.nodeAt.end()) {
            if (std::find(nodeReads_.begin() + item.firstNode, nodeReads_.end(), node->second) == nodeReads_.end()) {
                nodeReads_.push_back(node->second);
                ++item.nodeCount;
            }
            continue;
        }
        const auto at = itemIndex.find(c->producer);
        if (at == itemIndex.end()) {
            if (std::find(itemEarly_.begin() + item.firstEarly, itemEarly_.end(), &p) == itemEarly_.end()) {
                itemEarly_.push_back(&p);
                ++item.earlyCount;
            }
            continue;
        }
        if (std::find(itemReads_.begin() + item.firstRead, itemReads_.end(), at->second) == itemReads_.end()) {
            itemReads_.push_back(at->second);
            ++item.readCount;
        }
    }
}

void BlockSchedule::nodeEntriesPass(Plan& plan, const std::unordered_map<Nodlet*, uint32_t>& itemIndex)
{
    std::vector<Nodlet*> nodes;
    for (Nodlet* m : order_)
        if (plan.nodes.count(m))
            nodes.push_back(m);
    for (uint32_t k = 0; k < nodes.size(); ++k)
        plan.nodeAt[nodes[k]] = k;
    plan.compilingNode = true;
    for (Nodlet* m : nodes) {
        // Built as a walked entry would be, then kept apart.
        addEntry(m, plan);
        ItemEntry node{entries_.back(), 0, 0, 0, 0};
        entries_.pop_back();
        plan.after.pop_back();
        plan.position.erase(m);
        compileReads(m, plan, itemIndex, node);
        markCablesBack(node.entry, plan);
        nodeEntries_.push_back(node);
    }
    plan.compilingNode = false;
    for (Entry& e : entries_)
        if (const auto node = plan.nodeAt.find(e.module); node != plan.nodeAt.end())
            e.node = node->second;
}

bool BlockSchedule::earlyReadsDone(const ItemEntry& item, uint64_t stamp) const
{
    for (uint32_t k = 0; k < item.earlyCount; ++k)
        if (itemEarly_[item.firstEarly + k]->lastStamp.load(std::memory_order_acquire) != stamp)
            return false;
    return true;
}

void BlockSchedule::catchUpEarly(uint64_t stamp, bool pastBusy) const
{
    bool late = false;
    for (const Entry* e = entries_.data(), *end = e + firstMain_; e != end; ++e) {
        NodletRunState& state = *e->state;
        if (!NodletRunState::scheduledEnabled(*e->module))
            continue;
        while (state.lastStamp.load(std::memory_order_acquire) != stamp) {
            if (state.takeWalkClaim(stamp)) {
                NodletClaim claimed(state);
                if (!leftForStep(*e))
                    runCompiled(*e, stamp, late);
                claimed.finish(stamp);
                break;
            }
            // Still busy past the deadline: what reads it hears silence.
            if (!state.waitForStamp(stamp) && state.busy.load(std::memory_order_acquire) != 0) {
                if (!pastBusy)
                    return;
                late = true;
                break;
            }
        }
    }
}

void BlockSchedule::runReads(const ItemEntry& item, uint64_t stamp) const
{
    for (uint32_t k = 0; k < item.nodeCount; ++k)
        runNode(nodeReads_[item.firstNode + k], stamp);
    // The barrier hands items out in no order: an item read here and not
    // yet claimed runs here first, one busy elsewhere is waited for.
    for (uint32_t k = 0; k < item.readCount; ++k) {
        const WorkerItem& producer = workerRuns_[itemReads_[item.firstRead + k]];
        NodletRunState& p = *producer.state;
        if (p.lastStamp.load(std::memory_order_acquire) == stamp)
            continue;
        if (NodletRunState::scheduledEnabled(p.module))
            runItem(&producer, stamp);
        if (p.lastStamp.load(std::memory_order_acquire) != stamp)
            p.waitForStamp(stamp);
    }
}

void BlockSchedule::runCompiled(const Entry& e, uint64_t stamp, bool late, bool gathersOnly) const
{
    NodletRunState& state = *e.state;
    const DSPInfo* dsp = state.module.getDSPInfo();
    if (e.direct && !late)
        pointDirectInputs(e);
    else
        gather(e, stamp, dsp ? dsp->bufferSize : 0, late);
    if (e.events)
        state.gatherScheduledCables((late ? lateCables_ : eventCables_).data() + e.firstCable, e.cableCount, stamp);
    if (gathersOnly)
        return;
    state.runScheduled(stamp, state.processesPlainly());
    // A group without an output pin on a worker: its members' walk, there.
    if (e.kind == EntryKind::Members)
        runMembers(e, stamp);
}

void BlockSchedule::runUnlessAhead(const Entry& e, uint64_t stamp) const
{
    NodletRunState& state = *e.state;
    if (!NodletRunState::scheduledEnabled(*e.module) || !state.takeWalkClaim(stamp))
        return;
    NodletClaim claimed(state);
    runCompiled(e, stamp);
    claimed.finish(stamp);
}

void BlockSchedule::runNode(uint32_t k, uint64_t stamp) const
{
    const ItemEntry& node = nodeEntries_[k];
    NodletRunState& state = *node.entry.state;
    if (state.lastStamp.load(std::memory_order_acquire) == stamp || !NodletRunState::scheduledEnabled(state.module))
        return;
    if (!state.takeWalkClaim(stamp)) {
        if (state.lastStamp.load(std::memory_order_acquire) != stamp)
            state.waitForStamp(stamp);
        return;
    }
    if (leftForStep(node.entry)) {
        NodletClaim::finish(state, stamp);
        return;
    }
    if (!earlyReadsDone(node, stamp))
        catchUpEarly(stamp, true);
    // One still busy on a late worker past the deadline reads as silence.
    const bool late = !earlyReadsDone(node, stamp);
    NodletClaim claimed(state);
    runReads(node, stamp);
    runCompiled(node.entry, stamp, late);
    claimed.finish(stamp);
}

} // namespace tarvik
