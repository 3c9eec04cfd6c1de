/*
 * Compiles a list of modules into flat arrays and walks them once per block. build orders the
 * enabled modules with producers ahead of their readers, cycles aside, sets the worker items apart
 * and gives the rest entries that index ranges of inputs, sources and sums. run takes the entries
 * in that order: one either evaluates through the pull or has its input pointers set by gather
 * before it runs. Afterwards its output is added to the sums of later modules that wait for it.
 */
#include "engine/BlockSchedule.h"

#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace tarvik {

namespace {

// Cable sums: the same additions in the same order as the pull evaluation,
// so the results are bit-identical; the wide clone is chosen at load time
// on processors that have it.
// The thread sanitizer's run time is not ready when load-time resolvers
// run, so its builds keep the one plain version.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
[[gnu::optimize("tree-vectorize")]]
#else
[[gnu::target_clones("avx2", "default"), gnu::optimize("tree-vectorize")]]
#endif
void addBlock(Sample* __restrict dst, const Sample* __restrict src, uint32_t n)
{
    // The two blocks must not overlap, as __restrict promises the compiler.
    for (uint32_t k = 0; k < n; ++k)
        dst[k] += src[k];
}

} // namespace

BlockSchedule::BlockSchedule() = default;
BlockSchedule::~BlockSchedule() = default;

void BlockSchedule::build(const std::vector<Nodlet*>& modules)
{
    entries_.clear();
    inputs_.clear();
    sources_.clear();
    accumulations_.clear();
    order_.clear();
    workerItems_.clear();
    dspInfo_ = nullptr;

    std::unordered_set<Nodlet*> listed(modules.begin(), modules.end());
    std::unordered_set<Nodlet*> read;
    // Whatever a listed module reads is no end of the patch, even when that reader is disabled.
    for (Nodlet* m : modules)
        for (const InputConnection* c : m->getInputConnections())
            read.insert(c->producer);

    // Depth first from the patch's ends, as a driver pulling them would; a
    // disabled module is never run and pulls nothing.
    enum Mark : uint8_t { Unseen, Visiting, Done };
    std::unordered_map<Nodlet*, Mark> marks;
    struct Frame {
        Nodlet* module;
        size_t next;
    };
    std::vector<Frame> stack;
    // An explicit stack keeps long chains off the call stack. With A feeding B feeding C, the
    // visit of C stacks C, B, A and appends A, B, C, so producers come first. On a cycle the
    // producer is already Visiting and isn't stacked again, so the cable closing the loop reads a
    // module that comes later in the order.
    auto visit = [&](Nodlet* root) {
        if (marks[root] != Unseen || !root->isEnabled())
            return;
        marks[root] = Visiting;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const auto& cables = f.module->getInputConnections();
            if (f.next < cables.size()) {
                Nodlet* producer = cables[f.next++]->producer;
                if (listed.count(producer) && marks[producer] == Unseen && producer->isEnabled()) {
                    marks[producer] = Visiting;
                    // This may move the stack's storage and leave f dangling, so f.next has been
                    // advanced before it and f isn't touched after it.
                    stack.push_back({producer, 0});
                }
                continue;
            }
            marks[f.module] = Done;
            order_.push_back(f.module);
            stack.pop_back();
        }
    };
    for (Nodlet* m : modules)
        if (!read.count(m))
            visit(m);

    // Worker items, and everything a worker item may pull.
    std::unordered_set<Nodlet*> items;
    // Modules past kMaxWorkerItems stay in the walk as entries, and their readers go through the
    // pull.
    for (Nodlet* m : order_) {
        if (NodletRunState::of(*m).workerOwned && items.size() < kMaxWorkerItems) {
            items.insert(m);
            workerItems_.push_back(&NodletRunState::of(*m));
        }
    }
    // Collects the non-item modules upstream of the items. A worker may be pulling one of them
    // while the walk runs, so it and its readers use the pull too. The insert test also ends the
    // search on cycles.
    std::unordered_set<Nodlet*> shared;
    std::vector<Nodlet*> pending(items.begin(), items.end());
    while (!pending.empty()) {
        Nodlet* m = pending.back();
        pending.pop_back();
        for (const InputConnection* c : m->getInputConnections())
            if (!items.count(c->producer) && shared.insert(c->producer).second)
                pending.push_back(c->producer);
    }

    // Entries in walk order; a producer's position tells whether a sum
    // into a later module can be added up as the walk goes.
    std::unordered_map<Nodlet*, uint32_t> position;
    std::vector<std::vector<Accumulation>> after;  // by entry
    for (Nodlet* m : order_) {
        if (!dspInfo_)
            dspInfo_ = m->getDSPInfo();
        if (items.count(m))
            continue;
        Entry entry{&NodletRunState::of(*m), static_cast<uint32_t>(inputs_.size()), 0, 0, 0, shared.count(m) > 0};
        const auto& cables = m->getInputConnections();
        // gather handles only sample cables from listed modules that the walk or an item runs; one
        // other cable sends the whole module through the pull.
        for (const InputConnection* c : cables) {
            const bool item = items.count(c->producer) > 0;
            if (c->listenerInput->type != SignalSample || !listed.count(c->producer) ||
                shared.count(c->producer) || (!item && NodletRunState::of(*c->producer).workerOwned))
                entry.pulled = true;
        }
        const uint32_t self = static_cast<uint32_t>(entries_.size());
        if (!entry.pulled) {
            for (const PinInfo& pin : m->getConnectors(Nodlet::Inputs)) {
                if (pin.type != SignalSample || pin.connections == 0)
                    continue;
                Input input{static_cast<uint32_t>(pin.indexInType), static_cast<uint32_t>(sources_.size()), 0,
                            pin.connections >= 2, false};
                bool inOrder = input.sum;
                uint32_t last = 0;
                for (const InputConnection* c : cables)
                    if (c->listenerInput == &pin) {
                        const bool item = items.count(c->producer) > 0;
                        sources_.push_back({&NodletRunState::of(*c->producer),
                                            static_cast<uint32_t>(c->producerOutput->indexInType), item});
                        // A sum can be added up eagerly only if each producer has an earlier
                        // position and the cables come in rising order. Producers at 2 and 5
                        // cabled in that order qualify; cabled 5 then 2 they don't, since adding
                        // in another order could change the rounding.
                        auto at = position.find(c->producer);
                        if (item || at == position.end() || (input.sourceCount > 0 && at->second < last))
                            inOrder = false;
                        else
                            last = at->second;
                        ++input.sourceCount;
                    }
                if (input.sourceCount == 0)
                    continue;
                if (inOrder) {
                    input.eager = true;
                    // The first source is copied and the others added, so the buffer needs no
                    // clearing.
                    for (uint32_t k = 0; k < input.sourceCount; ++k) {
                        const Source& src = sources_[input.firstSource + k];
                        after[position[&src.producer->module]].push_back(
                            {src.producer, entry.state, src.output, input.index, k == 0});
                    }
                }
                inputs_.push_back(input);
                ++entry.inputCount;
            }
        }
        // Set only after the inputs, so a module that feeds itself has no position yet and its sum
        // is left to gather.
        position[m] = self;
        entries_.push_back(entry);
        after.emplace_back();
    }
    // Joins the lists into one array: sizes 2, 0 and 1 start at 0, 2 and 2.
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].firstAccumulation = static_cast<uint32_t>(accumulations_.size());
        entries_[i].accumulationCount = static_cast<uint32_t>(after[i].size());
        accumulations_.insert(accumulations_.end(), after[i].begin(), after[i].end());
    }
}

void BlockSchedule::accumulate(const Accumulation& a, uint32_t n) const
{
    Sample* own = a.listener->inputSumBuffer(a.input);
    if (!own)
        return;
    const Sample* src = a.producer->scheduledOutput(a.output);
    if (a.first) {
        // A cable that hands out nothing counts as silence.
        if (src)
            std::memcpy(own, src, sizeof(Sample) * n);
        else
            std::memset(own, 0, sizeof(Sample) * n);
    } else if (src) {
        addBlock(own, src, n);
    }
}

void BlockSchedule::run(uint64_t stamp) const
{
    const Accumulation* accumulations = accumulations_.data();
    const uint32_t n = dspInfo_ ? dspInfo_->bufferSize : 0;
    for (const Entry& e : entries_) {
        NodletRunState& state = *e.state;
        if (e.pulled) {
            state.runPulled(stamp);
        } else if (state.scheduledEnabled()) {
            gather(e, stamp, n);
            state.runScheduled(stamp);
        }
        // Done even when the module didn't run: it may be the first source, which starts the sum
        // afresh and replaces the last block's.
        for (const Accumulation* a = accumulations + e.firstAccumulation, *end = a + e.accumulationCount; a != end;
             ++a)
            accumulate(*a, n);
    }
}

void BlockSchedule::gather(const Entry& e, uint64_t stamp, uint32_t n) const
{
    NodletRunState& state = *e.state;
    const Input* inputs = inputs_.data();
    const Source* sources = sources_.data();
    // A worker item late for the stamp reads as silence (null: a sum
    // counts it as silence too).
    auto output = [stamp](const Source& s) -> Sample* {
        if (s.workerOwned && s.producer->lastStamp.load(std::memory_order_acquire) != stamp)
            return nullptr;
        return s.producer->scheduledOutput(s.output);
    };
    for (const Input* in = inputs + e.firstInput, *end = in + e.inputCount; in != end; ++in) {
        const Source* s = sources + in->firstSource;
        // The walk has filled the buffer already; only the pointer is left to set.
        if (in->eager) {
            if (Sample* own = state.inputSumBuffer(in->index))
                state.inputPointer(in->index) = own;
            continue;
        }
        if (!in->sum) {
            // One cable needs no copy: the input points at the producer's own buffer. With no
            // buffer, a worker item gives the silent block and other producers leave the pointer
            // as it was.
            if (Sample* buffer = output(*s))
                state.inputPointer(in->index) = buffer;
            else if (s->workerOwned && dspInfo_)
                state.inputPointer(in->index) = dspInfo_->silentBlock;
            continue;
        }
        Sample* own = state.inputSumBuffer(in->index);
        if (!own)
            continue;
        state.inputPointer(in->index) = own;
        // A cable that hands out nothing counts as silence.
        if (const Sample* first = output(*s))
            std::memcpy(own, first, sizeof(Sample) * n);
        else
            std::memset(own, 0, sizeof(Sample) * n);
        for (const Source* t = s + 1, *last = s + in->sourceCount; t != last; ++t)
            if (const Sample* src = output(*t))
                addBlock(own, src, n);
    }
}

} // namespace tarvik
