#include "engine/walk/BlockSchedule.h"

#include "engine/walk/BlockRunner.h"
#include "engine/walk/BlockSchedulePlan.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/context/GroupAccess.h"
#include "model/dsp/WideLoops.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"
#include "util/threads/HandoverMutex.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace tarvik {

namespace {

// Cable sums: the same additions in the same order as the pull evaluation,
// so the results are bit-identical at any width.
NODLET_WIDE_LOOP void addBlock(Sample* __restrict dst, const Sample* __restrict src, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        dst[k] += src[k];
}

// Small blocks are added in place: the clone's call and its vector loop's
// set-up cost as much as the additions. Four scalar steps a turn: the loop's
// own count and branch are most of its instructions otherwise.
inline void addSmallBlock(Sample* __restrict dst, const Sample* __restrict src, uint32_t n)
{
#pragma GCC unroll 4
    for (uint32_t k = 0; k < n; ++k)
        dst[k] += src[k];
}

// How far ahead the walk fetches the lines of the entries to come: the
// module's hot line and run state; in small blocks, whose arithmetic is too
// short to hide the waits, also its first line (the vtable pointer) and,
// nearer, its output lane array and the module type's own fields.
constexpr ptrdiff_t kPrefetchAhead = 2;
constexpr ptrdiff_t kPrefetchSmallAhead = 4;
constexpr ptrdiff_t kPrefetchLanes = 2;

// Where a module type's own fields start, from the module's address: past
// the declared module's base when it has one (its tables are not read per
// block), else past the module base.
uint32_t ownFieldsOf(const Nodlet& m)
{
    const char* own = reinterpret_cast<const char*>(&m) + sizeof(Nodlet);
    if (const auto* declared = dynamic_cast<const DeclaredNodlet*>(&m))
        own = reinterpret_cast<const char*>(declared) + sizeof(DeclaredNodlet);
    return static_cast<uint32_t>(own - reinterpret_cast<const char*>(&m));
}

} // namespace

BlockSchedule::BlockSchedule() = default;
BlockSchedule::~BlockSchedule() = default;

void BlockSchedule::build(const std::vector<Nodlet*>& modules, Nodlet* collector)
{
    clear();
    Plan plan;
    plan.collector = collector;
    plan.listed.insert(modules.begin(), modules.end());
    for (Nodlet* m : modules)
        for (const InputConnection* c : m->getInputConnections())
            plan.read.insert(c->producer);
    orderPass(modules, plan);
    workerItemsPass(modules, plan);
    itemSourcesPass();
    sumsPass(plan);
    itemEntriesPass(plan);
    planLending();
    for (Entry& e : entries_) {
        e.inputs = inputs_.data() + e.firstInput;
        e.accumulations = accumulations_.data() + e.firstAccumulation;
        e.bindings = bindings_.data() + e.firstBinding;
    }
    buildHotEntries();
    for (ItemEntry& item : itemEntries_)
        item.entry.inputs = inputs_.data() + item.entry.firstInput;
    for (ItemEntry& node : nodeEntries_)
        node.entry.inputs = inputs_.data() + node.entry.firstInput;
    eventCables_.reserve(cables_.size());
    for (InputConnection* c : cables_)
        eventCables_.push_back(NodletRunState::scheduledCable(*c));
    for (uint32_t k : plan.cablesBack)
        eventCables_[k].workerOwned = false;
    for (ScheduledEventCable& c : eventCables_)
        if (plan.readsStanding(&c.producer->module))
            c.workerOwned = false;
    lateCablesPass(plan);
    walksAlone_ = compiledAlone();
    walksBesideWorkers_ = compiledBesideWorkers();
    markReadByWorkers(modules, plan);
}

void BlockSchedule::clear()
{
    entries_.clear();
    hot_.clear();
    eventLanes_.clear();
    itemEntries_.clear();
    itemReads_.clear();
    itemEarly_.clear();
    nodeEntries_.clear();
    nodeReads_.clear();
    inputs_.clear();
    sources_.clear();
    accumulations_.clear();
    cables_.clear();
    eventCables_.clear();
    lateCables_.clear();
    bindings_.clear();
    poolMemory_.clear();
    pool_ = nullptr;
    poolBlocks_ = 0;
    sinkBlocks_ = 0;
    poolBlockSize_ = 0;
    lent_.clear();
    order_.clear();
    workerItems_.clear();
    workerRuns_.clear();
    itemSources_.reset();
    sourceIndex_.clear();
    firstMain_ = 0;
    stepOrder_.clear();
    dspInfo_ = nullptr;
    workerPasses_ = false;
    nestedWorkers_.clear();
}

void BlockSchedule::buildHotEntries()
{
    constexpr uint32_t kMost = UINT16_MAX;
    hot_.reserve(entries_.size() + kPrefetchSmallAhead);
    eventLanes_.reserve(entries_.size() + kPrefetchSmallAhead);
    for (const Entry& e : entries_) {
        HotEntry h{};
        h.module = e.module;
        h.state = e.state;
        h.inputs = e.inputs;
        h.accumulations = e.accumulations;
        h.bindings = e.bindings;
        h.outputLanes = NodletRunState::outputLanes(*e.module);
        h.firstCable = e.firstCable;
        const uint32_t own = ownFieldsOf(*e.module);
        h.ownFields = static_cast<uint16_t>(own <= kMost ? own : 0);
        h.inputCount = static_cast<uint16_t>(std::min(e.inputCount, kMost));
        h.accumulationCount = static_cast<uint16_t>(std::min(e.accumulationCount, kMost));
        h.cableCount = static_cast<uint16_t>(std::min(e.cableCount, kMost));
        h.bindingCount = static_cast<uint16_t>(std::min(e.bindingCount, kMost));
        // Counts past the record's range take the entry's path.
        const bool fits = std::max({e.inputCount, e.accumulationCount, e.cableCount, e.bindingCount}) <= kMost;
        h.plain = fits && (e.kind == EntryKind::Plain || e.kind == EntryKind::Early) && !e.state->readsWhileDisabled;
        h.direct = e.direct;
        h.events = e.events;
        hot_.push_back(h);
        eventLanes_.push_back(e.events ? NodletRunState::eventLaneLines(*e.module) : EventLaneLines{});
    }
    coldBlocks_ = kColdBlocks;
    // Copies of the last record past the end, so the fetches ahead need no
    // test of where the walk ends (they ask for the last entry's lines again).
    static_assert(kPrefetchSmallAhead >= kPrefetchAhead && kPrefetchSmallAhead >= kPrefetchLanes);
    if (!hot_.empty()) {
        const HotEntry last = hot_.back();
        hot_.insert(hot_.end(), kPrefetchSmallAhead, last);
        const EventLaneLines lastLanes = eventLanes_.back();
        eventLanes_.insert(eventLanes_.end(), kPrefetchSmallAhead, lastLanes);
    }
}

namespace {

// Depth first from root over the listed modules, each after its producers
// in cable order, as a pull from root runs them; a cable into a module
// being visited is a feedback edge. A disabled module is never run and
// pulls nothing (a device its driver reads anyway is still gathered for:
// NodletRunState::walkedFrom); a group runs by its own flag, as the pull
// runs it, whatever its members' (NodletGroup::isEnabled asks them).
enum class PullMark : uint8_t { Unseen, Visiting, Done };

void pullOrderFrom(Nodlet* root, const std::unordered_set<Nodlet*>& listed,
                   std::unordered_map<Nodlet*, PullMark>& marks, std::vector<Nodlet*>& order)
{
    struct Frame {
        Nodlet* module;
        size_t next;
    };
    if (marks[root] != PullMark::Unseen || !NodletRunState::walkedFrom(*root))
        return;
    marks[root] = PullMark::Visiting;
    std::vector<Frame> stack{{root, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& cables = f.module->getInputConnections();
        if (f.next < cables.size()) {
            Nodlet* producer = cables[f.next++]->producer;
            if (listed.count(producer) && marks[producer] == PullMark::Unseen &&
                NodletRunState::scheduledEnabled(*producer)) {
                marks[producer] = PullMark::Visiting;
                stack.push_back({producer, 0});
            }
            continue;
        }
        marks[f.module] = PullMark::Done;
        order.push_back(f.module);
        stack.pop_back();
    }
}

} // namespace

void BlockSchedule::orderPass(const std::vector<Nodlet*>& modules, const Plan& plan)
{
    // From the patch's ends, as a driver pulling them would.
    std::unordered_map<Nodlet*, PullMark> marks;
    for (Nodlet* m : modules)
        if (!plan.read.count(m))
            pullOrderFrom(m, plan.listed, marks, order_);
    // A module its driver runs pulls from itself even when it is read (a
    // cable back from a module that reads the device).
    for (Nodlet* m : modules)
        if (NodletRunState::pulledByDriver(*m) || m == plan.collector)
            pullOrderFrom(m, plan.listed, marks, order_);
    // So does a worker-owned module none of these reach (on a cycle that
    // nothing else reads), as the pool's pass over it would: the walk hands
    // it out as an item, and no pass of the pool's own is left to pull it.
    for (Nodlet* m : modules)
        if (NodletRunState::of(*m).workerOwned && NodletRunState::scheduledEnabled(*m))
            pullOrderFrom(m, plan.listed, marks, order_);
}

void BlockSchedule::buildSteps(const std::vector<Nodlet*>& members, Nodlet* end)
{
    stepOrder_.clear();
    const std::unordered_set<Nodlet*> listed(members.begin(), members.end());
    std::unordered_map<Nodlet*, PullMark> marks;
    std::vector<Nodlet*> order;
    pullOrderFrom(end, listed, marks, order);
    for (Nodlet* m : order)
        if (m != end)
            stepOrder_.push_back(&NodletRunState::of(*m));
}

void BlockSchedule::sumsPass(Plan& plan)
{
    // Entries in walk order, those walked before the workers first; a
    // producer's position tells whether a sum into a later module can be
    // added up as the walk goes.
    std::vector<Nodlet*> walked;
    for (bool first : {true, false})
        for (Nodlet* m : order_)
            if (plan.early.count(m) == first)
                walked.push_back(m);
    for (Nodlet* m : walked) {
        if (!dspInfo_)
            dspInfo_ = m->getDSPInfo();
        if (!plan.items.count(m))
            addEntry(m, plan);
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].firstAccumulation = static_cast<uint32_t>(accumulations_.size());
        entries_[i].accumulationCount = static_cast<uint32_t>(plan.after[i].size());
        accumulations_.insert(accumulations_.end(), plan.after[i].begin(), plan.after[i].end());
    }
}

void BlockSchedule::addEntry(Nodlet* m, Plan& plan)
{
    const bool early = plan.early.count(m) > 0;
    Entry entry{m, &NodletRunState::of(*m), static_cast<uint32_t>(inputs_.size()), 0, 0, 0, 0, 0,
                static_cast<uint32_t>(cables_.size()), 0, EntryKind::Plain, NodletRunState::hasEventPins(*m), true,
                !plan.compilingNode && plan.shared.count(m) && !early ? PullReason::PulledUpstream : PullReason::None};
    if (early)
        ++firstMain_;
    std::vector<const InputConnection*>& cables = plan.cables;
    cables.clear();
    for (bool late : {false, true})
        for (const InputConnection* c : m->getInputConnections())
            if (plan.deferred.count(c->producer) == late)
                cables.push_back(c);
    // A module its driver runs after the walk is read as it stands while
    // nothing upstream of the items pulls (nodesPlan).
    for (const InputConnection* c : cables)
        if (!plan.walkable(c))
            entry.pulled = PullReason::ProducerOffList;
        else if (entry.pulled == PullReason::None && plan.shared.count(c->producer) &&
                 !plan.early.count(c->producer) && !plan.nodes.count(c->producer) &&
                 !plan.readsStanding(c->producer))
            entry.pulled = PullReason::PulledUpstream;
    const uint32_t self = static_cast<uint32_t>(entries_.size());
    if (entry.pulled == PullReason::None) {
        for (const InputConnection* c : cables)
            if (c->listenerInput->type != SignalSample) {
                cables_.push_back(const_cast<InputConnection*>(c));
                ++entry.cableCount;
                entry.events = true;
            }
        for (const PinInfo& pin : m->getConnectors(Nodlet::Inputs)) {
            if (pin.type != SignalSample || pin.connections == 0)
                continue;
            Input input{nullptr, 0, static_cast<uint32_t>(pin.indexInType), static_cast<uint32_t>(sources_.size()),
                        0, pin.connections >= 2 ? InputKind::Sum : InputKind::Single, false};
            bool inOrder = input.kind == InputKind::Sum;
            uint32_t last = 0;
            for (const InputConnection* c : cables)
                if (c->listenerInput == &pin) {
                    const bool item = plan.items.count(c->producer) > 0;
                    // An item its driver runs after the block is read as
                    // it stands, as any module its driver runs.
                    const bool waits = item && !plan.readsBack(c->producer, m) && !plan.readsStanding(c->producer);
                    sources_.push_back({c->producer, static_cast<uint32_t>(c->producerOutput->indexInType), waits,
                                        plan.checkedWhenLate(c->producer, m)});
                    // A module walked before the workers may be skipped
                    // (busy on a late worker): its readers sum it themselves.
                    // So do the readers of one gathered for and run after
                    // the walk, whose entry runs nothing after it.
                    auto at = plan.position.find(c->producer);
                    if (item || plan.early.count(c->producer) || at == plan.position.end() ||
                        plan.gatheredOnly(c->producer) ||
                        (input.sourceCount > 0 && at->second < last))
                        inOrder = false;
                    else
                        last = at->second;
                    ++input.sourceCount;
                }
            if (input.sourceCount == 0)
                continue;
            if (input.kind == InputKind::Single) {
                const Source& src = sources_[input.firstSource];
                input.producer = src.producer;
                input.output = src.output;
                input.workerOwned = src.workerOwned;
            }
            if (inOrder) {
                input.kind = InputKind::Eager;
                for (uint32_t k = 0; k < input.sourceCount; ++k) {
                    const Source& src = sources_[input.firstSource + k];
                    plan.after[plan.position[src.producer]].push_back(
                        {src.producer, m, src.output, input.index, k == 0});
                }
            }
            if (input.kind != InputKind::Single || input.workerOwned)
                entry.direct = false;
            inputs_.push_back(input);
            ++entry.inputCount;
        }
    }
    entry.kind = kindOf(m, plan, entry.pulled);
    // One its driver runs is left to it while the pull reads its inputs.
    if (entry.kind == EntryKind::Pulled && plan.gatheredOnly(m))
        entry.pulled = PullReason::DeviceNotGathered;
    plan.position[m] = self;
    entries_.push_back(entry);
    plan.after.emplace_back();
}

EntryKind BlockSchedule::kindOf(Nodlet* m, const Plan& plan, PullReason pulled)
{
    auto* group = dynamic_cast<GroupAccess*>(m);
    const bool members = group && !group->getOutputPinModule();
    const bool gathered = plan.gatheredOnly(m);
    if (plan.compilingItem)
        return gathered ? EntryKind::Gathered : members ? EntryKind::Members : EntryKind::Item;
    if (plan.compilingNode || plan.nodes.count(m))
        return EntryKind::Node;
    if (pulled != PullReason::None)
        return EntryKind::Pulled;
    const bool early = plan.early.count(m) > 0;
    if (NodletRunState::of(*m).runsAhead && !early)
        return EntryKind::Ahead;
    if (gathered)
        return EntryKind::Gathered;
    if (members)
        return EntryKind::Members;
    return early ? EntryKind::Early : EntryKind::Plain;
}

// Puts every lent output back when the walk ends, an exception included, so
// no module keeps a pointer into the pool between blocks.
class BlockSchedule::GiveBack {
public:
    GiveBack(Lent* first, Lent*& next) : first_(first), next_(next) {}
    ~GiveBack()
    {
        for (Lent* l = next_; l != first_;) {
            --l;
            *l->slot = l->own;
        }
    }
    GiveBack(const GiveBack&) = delete;
    GiveBack& operator=(const GiveBack&) = delete;

private:
    Lent* first_;
    Lent*& next_;
};

void BlockSchedule::lendOutputs(Nodlet& m, const Binding* b, uint32_t count, Lent*& lent) const
{
    LaneArray<Sample*>& out = NodletRunState::outputs(m);
    Sample** slots = out.data();
    const size_t outputs = out.size();
    Lent* next = lent;
    for (; count; --count, ++b) {
        Sample* target = b->block ? b->block : NodletRunState::inputSumBuffer(*b->listener, b->input);
        if (b->output >= outputs || !target)
            continue;
        Sample*& slot = slots[b->output];
        *next++ = {&slot, slot};
        slot = target;
    }
    lent = next;
}

bool BlockSchedule::holdsAfterWalkMember(Nodlet& group)
{
    auto* access = dynamic_cast<GroupAccess*>(&group);
    if (!access)
        return false;
    std::vector<Nodlet*> children;
    access->getChildren(children);
    // A worker-owned group's ends count: its walk, run where its item runs,
    // gathers for them.
    for (Nodlet* child : children)
        if (NodletRunState::scheduledEnabled(*child) &&
            ((!NodletRunState::of(*child).workerOwned && NodletRunState::runAfterWalk(*child)) ||
             holdsAfterWalkMember(*child)))
            return true;
    return false;
}

std::vector<Nodlet*> BlockSchedule::drivenPart(const std::vector<Nodlet*>& members, Nodlet* end, bool endsOnly)
{
    std::unordered_set<Nodlet*> listed(members.begin(), members.end());
    std::unordered_set<Nodlet*> kept;
    std::vector<Nodlet*> pending;
    auto seed = [end, endsOnly](Nodlet& m) {
        const bool worker = NodletRunState::of(m).workerOwned;
        if (&m == end || (!end && !endsOnly && worker))
            return true;
        return (!worker && NodletRunState::runAfterWalk(m)) || holdsAfterWalkMember(m);
    };
    for (Nodlet* m : members)
        if (NodletRunState::walkedFrom(*m) && seed(*m) && kept.insert(m).second)
            pending.push_back(m);
    while (!pending.empty()) {
        Nodlet* m = pending.back();
        pending.pop_back();
        for (const InputConnection* c : m->getInputConnections())
            if (listed.count(c->producer) && NodletRunState::scheduledEnabled(*c->producer) &&
                kept.insert(c->producer).second)
                pending.push_back(c->producer);
    }
    std::vector<Nodlet*> out;
    for (Nodlet* m : members)
        if (kept.count(m))
            out.push_back(m);
    return out;
}

void BlockSchedule::run(uint64_t stamp) const
{
    runBeforeWorkers(stamp);
    runAfterWorkers(stamp);
}

bool BlockSchedule::smallBlocks() const
{
    return dspInfo_ && dspInfo_->bufferSize <= kSmallBlock;
}

template <bool Early>
void BlockSchedule::walk(uint32_t from, uint32_t to, uint64_t stamp) const
{
    if ((walksAlone_ || (Early ? itemsLeaveFenced_ : walksBesideWorkers_)) && HandoverMutex::fencesRaised())
        Early ? runFencedEarly(from, to, stamp) : runFenced(from, to, stamp);
    else if (smallBlocks())
        runEntries<Early, true>(from, to, stamp);
    else if (coldBlocks_ > 0)
        runEntries<Early, false, true>(from, to, stamp);
    else
        runEntries<Early, false>(from, to, stamp);
}

void BlockSchedule::runBeforeWorkers(uint64_t stamp) const
{
    earlyStopped_ = false;
    if (firstMain_ > 0)
        walk<true>(0, firstMain_, stamp);
}

void BlockSchedule::runAfterWorkers(uint64_t stamp) const
{
    // What no item ran of the part the walk left (an item still running it
    // late is waited for), so the rest of the walk reads it done.
    if (earlyStopped_)
        catchUpEarly(stamp);
    walk<false>(firstMain_, static_cast<uint32_t>(entries_.size()), stamp);
    if (coldBlocks_ > 0)
        --coldBlocks_;
}

// Holds the claim of a module walked before the workers: a worker late from
// an earlier block may still be pulling it.
class BlockSchedule::EarlyClaim {
public:
    explicit EarlyClaim(NodletRunState* state) : state_(state) {}
    ~EarlyClaim()
    {
        if (state_)
            state_->releaseWalkClaim();
    }
    EarlyClaim(const EarlyClaim&) = delete;
    EarlyClaim& operator=(const EarlyClaim&) = delete;

private:
    NodletRunState* state_;
};

namespace {

// Points each input at its producer's block (every input one cable from a
// module walked here).
template <class Input>
inline void pointInputs(Nodlet& m, const Input* in, uint32_t count)
{
    for (const Input* end = in + count; in != end; ++in)
        if (Sample* buffer = NodletRunState::scheduledOutput(*in->producer, in->output))
            NodletRunState::inputPointer(m, in->index) = buffer;
}

// The lines of the entries a few ahead, from their hot records alone: a walk
// of hundreds of modules otherwise waits on each. An entry with event pins
// also has its event lane arrays asked for (past the module, reached only
// through it), which a walk too long for the cache otherwise waits on in
// every clear and gathering. Small blocks instead ask for the module's first
// line (the vtable pointer) and, nearer, its output lane array and the first
// lines of its type's own fields (the input lane array the walk only
// writes). A cold walk (a schedule's first block, each line a wait on
// memory or on the builder's cache) asks for both, to write where it
// writes. Always inline: a call that only asks for memory counts as one
// without effect and is dropped.
// The records run on past the walk's last entry (buildHotEntries), so no
// test of the end is needed.
template <bool Small, bool Cold, class Hot, class Lanes>
[[gnu::always_inline]] inline void fetchAhead(const Hot* at, const Lanes* lanes)
{
    if (Small || Cold) {
        constexpr int kWrite = Cold ? 1 : 0;  // the stamp, lent outputs, set-up
        const Hot& ahead = at[kPrefetchSmallAhead];
        __builtin_prefetch(ahead.module, 0, 3);
        __builtin_prefetch(NodletRunState::hotLine(*ahead.module), kWrite, 3);
        __builtin_prefetch(ahead.state, 1, 3);
        const Hot& near = at[kPrefetchLanes];
        __builtin_prefetch(near.outputLanes, kWrite, 3);
        const char* body = reinterpret_cast<const char*>(near.module) + near.ownFields;
        __builtin_prefetch(body, kWrite, 3);
        __builtin_prefetch(body + 64, kWrite, 3);
    }
    if (Small)
        return;
    const Hot& ahead = at[kPrefetchAhead];
    if (!Cold) {
        __builtin_prefetch(NodletRunState::hotLine(*ahead.module), 0, 3);
        __builtin_prefetch(ahead.state, 1, 3);
    }
    if (ahead.events) {
        const Lanes& l = lanes[kPrefetchAhead];
        __builtin_prefetch(l.first, 1, 3);
        if (l.second)
            __builtin_prefetch(l.second, 1, 3);
    }
}

} // namespace

bool BlockSchedule::runOther(const Entry& e, uint64_t stamp, uint32_t n, bool lend, Lent*& lent) const
{
    switch (e.kind) {
    case EntryKind::Plain:
    case EntryKind::Early:
        runPlain(e, stamp, n, lend, lent);
        break;
    case EntryKind::Node:
        runNode(e.node, stamp);
        break;
    case EntryKind::Gathered:
        return runGathered(e, stamp, n);
    case EntryKind::Ahead:
        runUnlessAhead(e, stamp);
        break;
    case EntryKind::Members:
        if (runPlain(e, stamp, n, lend, lent))
            runMembers(e, stamp);
        break;
    case EntryKind::Pulled:
        runPulled(e, stamp);
        break;
    case EntryKind::Item:  // only in itemEntries_
        break;
    }
    return true;
}

inline void BlockSchedule::gatherAtPlace(const Entry& e, uint64_t stamp, uint32_t n) const
{
    if (e.direct)
        pointInputs(*e.module, e.inputs, e.inputCount);
    else
        gather(e, stamp, n);
    if (e.events)
        e.state->gatherScheduledCables(eventCables_.data() + e.firstCable, e.cableCount, stamp);
}

bool BlockSchedule::runPlain(const Entry& e, uint64_t stamp, uint32_t n, bool lend, Lent*& lent) const
{
    if (!NodletRunState::walkedFrom(*e.module))
        return false;
    gatherAtPlace(e, stamp, n);
    const bool plain = e.state->processesPlainlyNow(*e.module);
    if (plain && e.bindingCount && lend)
        lendOutputs(*e.module, e.bindings, e.bindingCount, lent);
    e.state->runScheduled(stamp, plain);
    return true;
}

bool BlockSchedule::runGathered(const Entry& e, uint64_t stamp, uint32_t n) const
{
    if (!NodletRunState::walkedFrom(*e.module))
        return true;
    gatherAtPlace(e, stamp, n);
    // Its driver or tick runs it after the walk, on these inputs.
    e.state->gatheredStamp = stamp;
    return false;
}

void BlockSchedule::runPulled(const Entry& e, uint64_t stamp)
{
    if (e.pulled != PullReason::DeviceNotGathered)
        e.state->runPulled(stamp);
}

template <bool Early, bool Small, bool Cold>
void BlockSchedule::runEntries(uint32_t from, uint32_t to, uint64_t stamp) const
{
    const uint32_t n = dspInfo_ ? dspInfo_->bufferSize : 0;
    // Blocks of new settings not yet compiled for keep the own buffers.
    const bool lend = poolBlocks_ + sinkBlocks_ == 0 || n <= poolBlockSize_;
    Lent* lent = lent_.data();
    GiveBack giveBack(lent, lent);
    const HotEntry* first = hot_.data();
    const EventLaneLines* lanes = eventLanes_.data() + from;
    for (const HotEntry* at = first + from, *last = first + to; at != last; ++at, ++lanes) {
        const HotEntry& h = *at;
        fetchAhead<Small, Cold>(at, lanes);
        // Done for the stamp (run ahead), or busy on a late worker: the
        // walk stops there, and the items that read what it left run that
        // part once the module is free (catchUpEarly), so none of it runs
        // on the late module's block before.
        if (Early && !h.state->takeWalkClaim(stamp)) {
            if (h.state->lastStamp.load(std::memory_order_acquire) != stamp) {
                earlyStopped_ = true;
                break;
            }
            continue;
        }
        EarlyClaim claim(Early ? h.state : nullptr);
        if (!h.plain) {
            const Entry& e = entries_[at - first];
            if (runOther(e, stamp, n, lend, lent)) {
                if constexpr (Small)
                    addSmallAfter(e.accumulations, e.accumulationCount, n);
                else
                    addLargeAfter(e.accumulations, e.accumulationCount, n);
            }
            continue;
        }
        Nodlet& m = *h.module;
        if (NodletRunState::scheduledEnabled(m)) {
            if (!h.direct)
                gather(entries_[at - first], stamp, n);
            else if (h.inputCount)
                pointInputs(m, h.inputs, h.inputCount);
            if (h.events)
                h.state->gatherScheduledCables(eventCables_.data() + h.firstCable, h.cableCount, stamp);
            // Only the plain path writes outputs through the module's
            // pointers alone; fades, mute and bypass use its own buffers
            // (a mute clears them once and counts on them staying so).
            const bool plain = h.state->processesPlainlyNow(m);
            if (plain && h.bindingCount && lend)
                lendOutputs(m, h.bindings, h.bindingCount, lent);
            h.state->runScheduled(m, stamp, plain);
        }
        if (h.accumulationCount)
            addAfter<Small>(h.accumulations, h.accumulationCount, n);
    }
}

void BlockSchedule::addSmallAfter(const Accumulation* first, uint32_t count, uint32_t n) const
{
    addAfter<true>(first, count, n);
}

void BlockSchedule::addLargeAfter(const Accumulation* first, uint32_t count, uint32_t n) const
{
    addAfter<false>(first, count, n);
}

template <bool Small>
void BlockSchedule::addAfter(const Accumulation* first, uint32_t count, uint32_t n) const
{
    for (const Accumulation* a = first, *end = a + count; a != end; ++a) {
        Sample* own = NodletRunState::inputSumBuffer(*a->listener, a->input);
        if (!own)
            continue;
        const Sample* src = NodletRunState::scheduledOutput(*a->producer, a->output);
        if (a->first) {
            // A cable that hands out nothing counts as silence; an output
            // lent the sum itself has written it already.
            if (src == own)
                continue;
            if (src)
                std::memcpy(own, src, sizeof(Sample) * n);
            else
                std::memset(own, 0, sizeof(Sample) * n);
        } else if (src) {
            if (Small)
                addSmallBlock(own, src, n);
            else
                addBlock(own, src, n);
        }
    }
}

void BlockSchedule::gatheredForBlock(uint64_t stamp) const
{
    for (const Entry& e : entries_) {
        const bool gathered = e.kind == EntryKind::Gathered || e.pulled == PullReason::DeviceNotGathered;
        if (gathered && NodletRunState::ticksAfterBlock(*e.module))
            e.state->gatheredStamp = stamp;
        auto* group = dynamic_cast<GroupAccess*>(e.module);
        if (!group)
            continue;
        Nodlet* holder = group->getOutputPinModule() ? group->getOutputPinModule() : e.module;
        MemberWalk* kept = NodletRunState::of(*holder).groupWalk.load(std::memory_order_acquire);
        // The newest: one it retired may name modules freed since.
        if (BlockRunner* walk = BlockRunner::from(kept))
            if (const BlockSchedule* nested = walk->adoptNewest())
                nested->gatheredForBlock(stamp);
    }
}

void BlockSchedule::runMembers(const Entry& e, uint64_t stamp)
{
    if (e.state->appliedMode() != Nodlet::ModeProcess)
        return;
    if (BlockRunner* walk = BlockRunner::from(e.state->groupWalk.load(std::memory_order_acquire)))
        walk->runBlock(stamp);
}

// A worker item late for the stamp reads as silence (null: a sum counts it
// as silence too), and so, in a late block, does a module walked before the
// items or a node.
Sample* BlockSchedule::sourceOutput(const Source& s, uint64_t stamp, bool late) const
{
    if ((s.workerOwned || (late && s.checkedWhenLate)) &&
        NodletRunState::of(*s.producer).lastStamp.load(std::memory_order_acquire) != stamp)
        return nullptr;
    return NodletRunState::scheduledOutput(*s.producer, s.output);
}

void BlockSchedule::gather(const Entry& e, uint64_t stamp, uint32_t n, bool late) const
{
    Nodlet& m = *e.module;
    const Source* sources = sources_.data();
    for (const Input* in = e.inputs, *end = in + e.inputCount; in != end; ++in) {
        switch (in->kind) {
        case InputKind::Single:
            if (!in->workerOwned && !(late && sources[in->firstSource].checkedWhenLate)) {
                if (Sample* buffer = NodletRunState::scheduledOutput(*in->producer, in->output))
                    NodletRunState::inputPointer(m, in->index) = buffer;
            } else if (Sample* buffer = sourceOutput(sources[in->firstSource], stamp, late)) {
                NodletRunState::inputPointer(m, in->index) = buffer;
            } else if (dspInfo_) {
                NodletRunState::inputPointer(m, in->index) = dspInfo_->silentBlock;
            }
            break;
        case InputKind::Eager:
            if (Sample* own = NodletRunState::inputSumBuffer(m, in->index))
                NodletRunState::inputPointer(m, in->index) = own;
            break;
        case InputKind::Sum: {
            Sample* own = NodletRunState::inputSumBuffer(m, in->index);
            if (!own)
                break;
            NodletRunState::inputPointer(m, in->index) = own;
            const Source* s = sources + in->firstSource;
            // A cable that hands out nothing counts as silence.
            if (const Sample* first = sourceOutput(*s, stamp, late))
                std::memcpy(own, first, sizeof(Sample) * n);
            else
                std::memset(own, 0, sizeof(Sample) * n);
            for (const Source* t = s + 1, *last = s + in->sourceCount; t != last; ++t)
                if (const Sample* src = sourceOutput(*t, stamp, late))
                    addBlock(own, src, n);
            break;
        }
        }
    }
}

} // namespace tarvik
