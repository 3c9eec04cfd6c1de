// Lending in a compiled schedule: which outputs of the walk's modules are
// pointed at a block of the pool, a sink or the one sum they feed, chosen
// by each block's lifetime along the walk.
#include "engine/walk/BlockSchedule.h"

#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/context/GroupAccess.h"
#include "model/module/Nodlet.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tarvik {

namespace {

// A lent output's block while lending is planned: none (a sum), a block of
// the pool, or kSinkLendBlock plus a sink. Outputs nobody reads write into
// sink blocks after the pool: the k-th unread output of a module takes sink
// k, so a module's outputs stay apart from each other within its run.
constexpr uint32_t kNoLendBlock = UINT32_MAX;
constexpr uint32_t kSinkLendBlock = 0x80000000u;

} // namespace

void BlockSchedule::countLendReads(ReadsByOutput& reads) const
{
    std::unordered_map<Nodlet*, uint32_t> position;
    for (uint32_t i = 0; i < entries_.size(); ++i)
        position[entries_[i].module] = i;
    auto readAt = [&](Nodlet* producer, uint32_t output, uint32_t at) {
        OutputReads& r = reads[{producer, output}];
        ++r.cables;
        auto p = position.find(producer);
        if (p == position.end() || p->second >= at)
            r.early = true;
        r.last = std::max(r.last, at);
    };
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // A group's children may read its inputs after the walk (a device
        // inside it, pulled by its driver): a block a group reads in place
        // is never lent. Sums are its own blocks.
        // The same holds for a module its driver runs after the walk.
        // So does a module that runs ahead, at the next block's start.
        const bool afterWalk = e.kind == EntryKind::Gathered || e.kind == EntryKind::Ahead ||
                               dynamic_cast<GroupAccess*>(e.module) != nullptr;
        for (const Input* in = inputs_.data() + e.firstInput, *end = in + e.inputCount; in != end; ++in) {
            if (in->kind == InputKind::Eager || (afterWalk && in->kind == InputKind::Single))
                continue;   // counted with the accumulations, or never lent
            for (uint32_t k = 0; k < in->sourceCount; ++k) {
                const Source& src = sources_[in->firstSource + k];
                readAt(src.producer, src.output, i);
            }
        }
        for (uint32_t k = 0; k < e.accumulationCount; ++k) {
            const Accumulation& a = accumulations_[e.firstAccumulation + k];
            OutputReads& r = reads[{a.producer, a.output}];
            ++r.cables;
            r.last = std::max(r.last, i);
            r.onlySum = a.first ? &a : nullptr;
        }
    }
}

void BlockSchedule::planLending()
{
    // Lending costs a few stores per output and block; below 32 samples that
    // costs more than the cache misses of one block per output it saves.
    if (!dspInfo_ || dspInfo_->bufferSize < kLendFromBlock)
        return;
    ReadsByOutput reads;
    countLendReads(reads);

    // Blocks by lifetime: a block is free again for producers after the
    // entry that reads it last.
    struct Busy {
        uint32_t until;
        uint32_t block;
    };
    std::vector<Busy> busy;
    std::vector<uint32_t> idle;
    std::vector<uint32_t> poolIndex;  // by binding; kNoLendBlock: a sum
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        e.firstBinding = static_cast<uint32_t>(bindings_.size());
        if (i < firstMain_ || (e.kind != EntryKind::Plain && e.kind != EntryKind::Members) ||
            !NodletRunState::writesWholeBlocks(*e.module))
            continue;
        for (size_t b = 0; b < busy.size();) {
            if (busy[b].until < i) {
                idle.push_back(busy[b].block);
                busy[b] = busy.back();
                busy.pop_back();
            } else {
                ++b;
            }
        }
        uint32_t unread = 0;
        for (const PinInfo& pin : e.module->getConnectors(Nodlet::Outputs)) {
            if (pin.type != SignalSample)
                continue;
            const uint32_t output = static_cast<uint32_t>(pin.indexInType);
            const auto r = reads.find({e.module, output});
            const OutputReads none;
            const OutputReads& seen = r == reads.end() ? none : r->second;
            if (pin.connections == 0 && seen.cables == 0) {
                sinkBlocks_ = std::max(sinkBlocks_, unread + 1);
                poolIndex.resize(bindings_.size(), kNoLendBlock);
                poolIndex.push_back(kSinkLendBlock | unread++);
                bindings_.push_back({nullptr, nullptr, output, 0});
                continue;
            }
            // A reader this walk does not know of (outside the list, or
            // through the pull evaluation) keeps the module's own buffer.
            if (seen.early || seen.cables != static_cast<uint32_t>(pin.connections))
                continue;
            if (seen.cables == 1 && seen.onlySum) {
                bindings_.push_back({nullptr, seen.onlySum->listener, output, seen.onlySum->input});
                continue;
            }
            uint32_t block;
            if (!idle.empty()) {
                block = idle.back();
                idle.pop_back();
            } else {
                block = poolBlocks_++;
            }
            busy.push_back({std::max(seen.last, i), block});
            poolIndex.resize(bindings_.size(), kNoLendBlock);
            poolIndex.push_back(block);
            bindings_.push_back({nullptr, nullptr, output, 0});
        }
        e.bindingCount = static_cast<uint32_t>(bindings_.size()) - e.firstBinding;
    }
    placePool(poolIndex);
    lent_.assign(bindings_.size(), Lent{nullptr, nullptr});
}

void BlockSchedule::placePool(const std::vector<uint32_t>& poolIndex)
{
    if (poolBlocks_ + sinkBlocks_ == 0)
        return;
    // Whole cache lines per block, the first one aligned.
    constexpr uint32_t kLine = 64 / sizeof(Sample);
    poolBlockSize_ = (dspInfo_->bufferSize + kLine - 1) / kLine * kLine;
    poolMemory_.assign(size_t(poolBlocks_ + sinkBlocks_) * poolBlockSize_ + kLine, Sample(0));
    const uintptr_t at = reinterpret_cast<uintptr_t>(poolMemory_.data());
    pool_ = poolMemory_.data() + (((64 - at % 64) % 64) / sizeof(Sample));
    for (size_t k = 0; k < poolIndex.size(); ++k) {
        if (poolIndex[k] == kNoLendBlock)
            continue;
        const uint32_t index = poolIndex[k];
        const uint32_t block = index & kSinkLendBlock ? poolBlocks_ + (index & ~kSinkLendBlock) : index;
        bindings_[k].block = pool_ + size_t(block) * poolBlockSize_;
    }
}

} // namespace tarvik
