#include "engine/walk/BlockSchedule.h"

#include "engine/NodletRunState.h"
#include "model/context/GroupAccess.h"
#include "model/context/NodletContext.h"
#include "model/module/Nodlet.h"
#include "model/sync/SyncListener.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

// The sync sources a block schedule leaves to its worker items. A
// registered sync source inside a worker item (the item itself or a member
// of its group, not below a nested worker-owned module) whose listeners are
// all members of that item too, and none of them a source, runs its block
// routine as the item's first work instead of in the driver's source pass:
// nothing outside the item reads what it makes in the block, and the items'
// sources run on the helpers side by side. The driver's pass leaves such a
// source to its item only while its listener list is the one the schedule
// was built on (takeSource); a source that gained a listener since runs in
// the pass again until the next build. Sources of one item run in their
// registration order. A group source (which passes an outer record on)
// always stays in the pass. An item still busy on a worker late from the
// block before skips the block (its outputs read as silence) together with
// its sources.
namespace tarvik {

namespace {

// Where a source's entry starts its search in the index (a power of two
// in size, at most half full).
size_t itemSourceSlot(const SyncSource* source, size_t mask)
{
    return static_cast<size_t>(((reinterpret_cast<uintptr_t>(source) >> 4) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

} // namespace

void BlockSchedule::itemSourcesPass()
{
    for (NodletRunState* state : workerItems_)
        workerRuns_.push_back({state, this, 0, 0, kPulledItem});
    if (workerItems_.empty())
        return;
    NodletContext* context = workerItems_.front()->module.getContext();
    SyncSourceManager* manager = context ? context->getSyncSourceManager() : nullptr;
    if (!manager)
        return;
    // Each item's members: the item, and its group's members down to (not
    // into) a nested worker-owned module, which the pool's passes run.
    std::unordered_map<Nodlet*, uint32_t> itemOf;
    for (uint32_t i = 0; i < workerItems_.size(); ++i) {
        std::vector<Nodlet*> pending{&workerItems_[i]->module};
        std::vector<Nodlet*> children;
        while (!pending.empty()) {
            Nodlet* m = pending.back();
            pending.pop_back();
            if (!itemOf.emplace(m, i).second)
                continue;
            auto* group = dynamic_cast<GroupAccess*>(m);
            if (!group)
                continue;
            children.clear();
            group->getChildren(children);
            for (Nodlet* child : children)
                if (!NodletRunState::of(*child).workerOwned)
                    pending.push_back(child);
        }
    }
    std::vector<SyncSource*> registered;
    manager->getSources(registered);
    struct Placed {
        uint32_t item;
        SyncSource* source;
        uint32_t generation;
    };
    std::vector<Placed> placed;
    // Read before any source's generation: a change after it moves it on.
    const uint32_t anyGeneration = SyncSource::anyListenerGeneration();
    for (SyncSource* source : registered) {
        auto* m = dynamic_cast<Nodlet*>(source);
        // A source that follows another reads that one's record, which the
        // pass makes before the items start (a source followed by a source
        // is never left to an item).
        if (!m || dynamic_cast<GroupAccess*>(m))
            continue;
        const auto at = itemOf.find(m);
        if (at == itemOf.end())
            continue;
        // Read before the list: a listener joining meanwhile moves it on.
        const uint32_t generation = source->listenerGeneration();
        bool inside = true;
        for (SyncListener* l : source->getListeners()) {
            auto* reader = dynamic_cast<Nodlet*>(l);
            const auto where = reader ? itemOf.find(reader) : itemOf.end();
            inside = inside && where != itemOf.end() && where->second == at->second && !dynamic_cast<SyncSource*>(l);
        }
        if (inside)
            placed.push_back({at->second, source, generation});
    }
    if (placed.empty())
        return;
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.item < b.item; });
    itemSources_ = std::make_unique<ItemSource[]>(placed.size());
    for (uint32_t k = 0; k < placed.size(); ++k) {
        itemSources_[k].source = placed[k].source;
        itemSources_[k].generation = placed[k].generation;
        itemSources_[k].anyGeneration = anyGeneration;
        WorkerItem& run = workerRuns_[placed[k].item];
        if (run.sourceCount == 0)
            run.firstSource = k;
        ++run.sourceCount;
    }
    // Open addressing: the driver looks up every source it passes each
    // block, in a few nanoseconds where a search of a sorted list took tens.
    size_t size = 2;
    while (size < 2 * placed.size())
        size *= 2;
    sourceIndex_.assign(size, {nullptr, 0});
    for (uint32_t k = 0; k < placed.size(); ++k) {
        size_t slot = itemSourceSlot(placed[k].source, size - 1);
        while (sourceIndex_[slot].first)
            slot = (slot + 1) & (size - 1);
        sourceIndex_[slot] = {placed[k].source, k};
    }
}

std::vector<SyncSource*> BlockSchedule::itemSources(uint32_t i) const
{
    std::vector<SyncSource*> out;
    const WorkerItem& run = workerRuns_[i];
    for (uint32_t k = 0; k < run.sourceCount; ++k)
        out.push_back(itemSources_[run.firstSource + k].source);
    return out;
}

bool BlockSchedule::takeSource(SyncSource* source, uint64_t stamp) const
{
    if (sourceIndex_.empty() || !source)
        return false;
    const size_t mask = sourceIndex_.size() - 1;
    size_t slot = itemSourceSlot(source, mask);
    while (sourceIndex_[slot].first != source) {
        if (!sourceIndex_[slot].first)
            return false;
        slot = (slot + 1) & mask;
    }
    ItemSource& s = itemSources_[sourceIndex_[slot].second];
    // No listener of any source changed since the build: this source's own
    // generation (on a line the worker running it writes) need not be read.
    if (SyncSource::anyListenerGeneration() != s.anyGeneration && source->listenerGeneration() != s.generation)
        return false;
    s.takenFor.store(stamp, std::memory_order_relaxed);
    return true;
}

void BlockSchedule::runItemSources(const void* item, uint64_t stamp)
{
    const auto& run = *static_cast<const WorkerItem*>(item);
    const ItemSource* sources = run.schedule->itemSources_.get();
    for (uint32_t k = run.firstSource, end = run.firstSource + run.sourceCount; k != end; ++k)
        if (sources[k].takenFor.load(std::memory_order_relaxed) == stamp)
            sources[k].source->connectListeners();
}

} // namespace tarvik
