// The walk of a schedule while a step of an edit changes modules it plays
// (HandoverMutex::lockFenced): the fenced modules, and the entries that read
// one, are left as they stand; everything else runs as in any block.
#include "engine/walk/BlockSchedule.h"

#include "engine/walk/BlockSchedulePlan.h"
#include "engine/NodletRunDetail.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"
#include "util/threads/HandoverMutex.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace tarvik {

bool BlockSchedule::compiledAlone() const
{
    if (!workerItems_.empty() || !nodeEntries_.empty() || firstMain_ > 0 || workerPasses_ || !nestedWorkers_.empty())
        return false;
    // A gathered module is run by its driver or its tick, which then pull
    // nothing; a group without an output pin runs its own walk. A file
    // player run ahead by its tick, on the driving thread, is left by the
    // tick too while it is fenced (NodletInstance::aheadStandsAside).
    return std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) {
        return e.kind == EntryKind::Plain || e.kind == EntryKind::Gathered || e.kind == EntryKind::Members ||
               e.kind == EntryKind::Ahead;
    });
}

bool BlockSchedule::compiledBesideWorkers() const
{
    // Worker items and nodes, no passes of the pool's own. What the items
    // and nodes read is walked before them (Early) or is an item or node,
    // and none of it is fenced unless they leave it (markReadByWorkers), so
    // the walk after them, on the driving thread, meets a fenced module or
    // a reader of one, and so do, where they leave it, the walk before them,
    // the items and the nodes (runNode, under the claim of whichever thread
    // needs one first). Worker-owned members of a listed group are its
    // walk's items, reached through the group alone, unless the pool's
    // passes run them (needsWorkerPasses: BlockRunner::runsBesideWorkers
    // asks that at each step). A walk whose only items are its groups'
    // members walks so too: each group runs its items in its own walk.
    if ((workerItems_.empty() && nestedWorkers_.empty()) || workerPasses_)
        return false;
    return std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) {
        return e.kind == EntryKind::Plain || e.kind == EntryKind::Gathered || e.kind == EntryKind::Members ||
               e.kind == EntryKind::Early || e.kind == EntryKind::Node;
    });
}

void BlockSchedule::markReadByWorkers(const std::vector<Nodlet*>& modules, const Plan& plan)
{
    itemsLeaveFenced_ = walksBesideWorkers_;
    pulledReach_.clear();
    pulledReachOf_.clear();
    for (Nodlet* m : modules)
        NodletRunState::of(*m).readByWorkers = false;
    if (itemsLeaveFenced_) {
        markPulledItems();
        return;
    }
    for (Nodlet* m : plan.items)
        NodletRunState::of(*m).readByWorkers = true;
    for (Nodlet* m : plan.shared)
        NodletRunState::of(*m).readByWorkers = true;
}

void BlockSchedule::markPulledItems()
{
    // An item gathered through the pull would pull a fenced producer: it is
    // left as it stands while anything it may pull, through any cable, is
    // fenced (leavesPulledItem), so a step may fence those as any other
    // module. An item that runs sources first is left with them: their
    // listeners are all its own (itemSourcesPass), which it leaves as it
    // stands, as an item late from the block before skips its sources.
    pulledReach_.clear();
    pulledReachOf_.assign(workerRuns_.size(), {0, 0});
    std::vector<Nodlet*> pending;
    std::unordered_set<Nodlet*> marked;
    for (size_t i = 0; i < workerRuns_.size(); ++i) {
        if (workerRuns_[i].entry != kPulledItem)
            continue;
        const auto begin = static_cast<uint32_t>(pulledReach_.size());
        pending.assign(1, &workerRuns_[i].state->module);
        marked.clear();
        while (!pending.empty()) {
            Nodlet* m = pending.back();
            pending.pop_back();
            if (!marked.insert(m).second)
                continue;
            pulledReach_.push_back(&NodletRunState::of(*m));
            for (const InputConnection* c : m->getInputConnections())
                pending.push_back(c->producer);
        }
        pulledReachOf_[i] = {begin, static_cast<uint32_t>(pulledReach_.size())};
    }
}

bool BlockSchedule::leavesPulledItem(const WorkerItem& run, uint64_t stamp) const
{
    const auto [begin, end] = pulledReachOf_[static_cast<size_t>(&run - workerRuns_.data())];
    bool reachesFenced = false;
    for (uint32_t i = begin; i < end && !reachesFenced; ++i)
        reachesFenced = pulledReach_[i]->fenced.raised();
    if (!reachesFenced)
        return false;
    // Left as a compiled item reading a fenced module is: done for the
    // stamp, so its readers read its samples of the block before.
    NodletRunState& state = *run.state;
    if (!state.takeWalkClaim(stamp))
        return true;
    NodletClaim claimed(state);
    if (!state.fenced.raised())
        state.leaveWithoutEvents();
    claimed.finish(stamp);
    return true;
}

bool BlockSchedule::readsFenced(const Entry& e) const
{
    if (e.state->fenced.raised())
        return true;
    // A module its driver or tick runs after the walk is always gathered
    // for, else that would pull: it reads a fenced module as it stands.
    if (e.kind == EntryKind::Gathered)
        return false;
    for (const Input* in = e.inputs, *end = in + e.inputCount; in != end; ++in)
        for (uint32_t k = 0; k < in->sourceCount; ++k)
            if (NodletRunState::of(*sources_[in->firstSource + k].producer).fenced.raised())
                return true;
    for (uint32_t k = 0; k < e.cableCount; ++k)
        if (eventCables_[e.firstCable + k].producer->fenced.raised())
            return true;
    return false;
}

bool BlockSchedule::leftForStep(const Entry& e) const
{
    if (!itemsLeaveFenced_ || !HandoverMutex::fencesRaised() || !readsFenced(e))
        return false;
    if (!e.state->fenced.raised())
        e.state->leaveWithoutEvents();
    return true;
}

bool BlockSchedule::leavesItem(const WorkerItem& run, uint64_t stamp) const
{
    if (!itemsLeaveFenced_ || !HandoverMutex::fencesRaised())
        return false;
    if (run.entry == kPulledItem)
        return leavesPulledItem(run, stamp);
    const Entry& e = itemEntries_[run.entry].entry;
    NodletRunState& state = *run.state;
    if (!readsFenced(e))
        return false;
    // Busy (late from the block before) or done (run by a reader): its
    // readers find it as they would.
    if (!state.takeWalkClaim(stamp))
        return true;
    NodletClaim claimed(state);
    if (!state.fenced.raised())
        state.leaveWithoutEvents();
    // One its driver runs after the block is left by the driver too
    // (endLeftForStep), whose claim then finds it free.
    if (e.kind != EntryKind::Gathered)
        claimed.finish(stamp);
    return true;
}

void BlockSchedule::runFencedEarly(uint32_t from, uint32_t to, uint64_t stamp) const
{
    // As the walk before the items in any block, each entry under its claim
    // (a worker late from the block before may still pull one): an entry
    // left is done for the stamp, so an item that reads it reads its
    // samples of the block before. No sum is added up after these entries.
    const uint32_t n = dspInfo_ ? dspInfo_->bufferSize : 0;
    Lent* unused = nullptr;
    for (uint32_t i = from; i < to; ++i) {
        const Entry& e = entries_[i];
        NodletRunState& state = *e.state;
        if (!state.takeWalkClaim(stamp)) {
            if (state.lastStamp.load(std::memory_order_acquire) != stamp) {
                earlyStopped_ = true;
                break;
            }
            continue;
        }
        NodletClaim claimed(state);
        if (leftForStep(e))
            claimed.finish(stamp);
        else
            runOther(e, stamp, n, false, unused);
    }
}

void BlockSchedule::runFenced(uint32_t from, uint32_t to, uint64_t stamp) const
{
    // The step under way may change a fenced module's pins, cables, input
    // buffers and its own state (a fenced group's: its members too, which
    // only its walk runs): nothing here touches them. An entry that
    // reads one is left too (what the module's connection handler does to
    // its outputs is the step's), and so is a sum into such an entry; its
    // readers read it as it stands: its samples of the block before, and no
    // events. Outputs are not lent:
    // every module writes and is read in its own buffers.
    for (uint32_t i = from; i < to; ++i) {
        const Entry& e = entries_[i];
        // A node may be running on a worker: left under its claim (runNode).
        const bool left = e.kind != EntryKind::Node && readsFenced(e);
        e.state->skippedStamp = left ? stamp : UINT64_MAX;
        if (!left)
            continue;
        // A fenced module keeps its outputs: its samples, and its spectral
        // frames in buffers of its own (NodletInstance::leftWithItsFrames),
        // those of its block before; its events reach no one. A reader of
        // its frames here is left too, and keeps the frames it made of
        // them; one its driver or tick runs reads them as they stand.
        if (!e.state->fenced.raised())
            e.state->leaveWithoutEvents();
        // Done for the stamp as it stands: nothing that reads it pulls it.
        e.state->lastStamp.store(stamp, std::memory_order_release);
    }
    const uint32_t n = dspInfo_ ? dspInfo_->bufferSize : 0;
    Lent* unused = nullptr;
    for (uint32_t i = from; i < to; ++i) {
        const Entry& e = entries_[i];
        if (e.state->skippedStamp != stamp && gathersBesideRebuild(e, stamp, n))
            continue;
        if (e.state->skippedStamp != stamp && !runOther(e, stamp, n, false, unused))
            continue;
        const bool silent = rebuildsPins(*e.module);
        for (const Accumulation* a = e.accumulations, *end = a + e.accumulationCount; a != end; ++a)
            if (NodletRunState::of(*a->listener).skippedStamp != stamp)
                silent ? addSilenceAfter(*a, n) : addLargeAfter(a, 1, n);
    }
}

bool BlockSchedule::rebuildsPins(const Nodlet& m)
{
    // Switched off and fenced: a step may be building its pins and buffers
    // anew (a plug-in's rebuild), so nothing reads them; it hands out
    // silence, as a module switched off does.
    return NodletRunState::fencedNow(m) && !NodletRunState::scheduledEnabled(m);
}

void BlockSchedule::addSilenceAfter(const Accumulation& a, uint32_t n)
{
    if (Sample* own = a.first ? NodletRunState::inputSumBuffer(*a.listener, a.input) : nullptr)
        std::memset(own, 0, sizeof(Sample) * n);
}

bool BlockSchedule::gathersBesideRebuild(const Entry& e, uint64_t stamp, uint32_t n) const
{
    // A module its driver or tick runs after the walk, reading one whose
    // pins a step rebuilds: gathered here with silence for that one's
    // cables, never a look at its outputs.
    if (e.kind != EntryKind::Gathered || !NodletRunState::walkedFrom(*e.module))
        return false;
    const Input* const first = e.inputs;
    const Input* const last = first + e.inputCount;
    const bool reads = std::any_of(first, last, [&](const Input& in) {
        if (in.kind == InputKind::Single)
            return rebuildsPins(*in.producer);
        const Source* s = sources_.data() + in.firstSource;
        return in.kind == InputKind::Sum &&
               std::any_of(s, s + in.sourceCount, [](const Source& t) { return rebuildsPins(*t.producer); });
    });
    if (!reads)
        return false;
    Nodlet& m = *e.module;
    for (const Input* in = first; in != last; ++in) {
        Sample* own = NodletRunState::inputSumBuffer(m, in->index);
        if (in->kind == InputKind::Single) {
            Sample* out = rebuildsPins(*in->producer) ? nullptr : NodletRunState::scheduledOutput(*in->producer, in->output);
            if (out || dspInfo_)
                NodletRunState::inputPointer(m, in->index) = out ? out : dspInfo_->silentBlock;
            continue;
        }
        if (!own)
            continue;
        NodletRunState::inputPointer(m, in->index) = own;
        if (in->kind == InputKind::Eager)
            continue;
        std::memset(own, 0, sizeof(Sample) * n);
        const Source* s = sources_.data() + in->firstSource;
        for (const Source* t = s, *end = s + in->sourceCount; t != end; ++t)
            if (!rebuildsPins(*t->producer))
                if (const Sample* src = NodletRunState::scheduledOutput(*t->producer, t->output))
                    for (uint32_t k = 0; k < n; ++k)
                        own[k] += src[k];
    }
    if (e.events)
        e.state->gatherScheduledCables(eventCables_.data() + e.firstCable, e.cableCount, stamp);
    e.state->gatheredStamp = stamp;
    return true;
}

} // namespace tarvik
