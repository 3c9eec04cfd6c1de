#include "hosts/vst3/VST3ValueCrossing.h"

#include "util/threads/ThreadRole.h"

#include <algorithm>

namespace tarvik {

VST3ValueCrossing::VST3ValueCrossing() = default;
VST3ValueCrossing::~VST3ValueCrossing() = default;

void VST3ValueCrossing::prepare(const std::vector<uint32_t>& ids, size_t otherRoom)
{
    ready_.store(false, std::memory_order_release);
    ids_ = ids;
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    slots_ = std::make_unique<Slot[]>(ids_.size());
    ring_ = std::make_unique<BoundedSpscQueue<uint32_t>>(2 * ids_.size() + 16);
    others_ = std::make_unique<BoundedSpscQueue<Other>>(otherRoom);
    sweep_.store(false, std::memory_order_relaxed);
    ready_.store(true, std::memory_order_release);
}

int64_t VST3ValueCrossing::slotOf(uint32_t id) const
{
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    return it != ids_.end() && *it == id ? it - ids_.begin() : -1;
}

bool VST3ValueCrossing::lockProducers()
{
    if (ThreadRole::current() == ThreadRole::RealTime)
        return producers_.try_lock();
    producers_.lock();
    return true;
}

void VST3ValueCrossing::set(uint32_t id, double value)
{
    if (!ready_.load(std::memory_order_acquire)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const int64_t index = slotOf(id);
    if (index >= 0) {
        Slot& slot = slots_[static_cast<size_t>(index)];
        slot.value.store(value, std::memory_order_release);
        if (slot.waiting.exchange(true, std::memory_order_acq_rel))
            return;
        if (!lockProducers()) {
            sweep_.store(true, std::memory_order_release);
            return;
        }
        const bool queued = ring_->push(static_cast<uint32_t>(index));
        producers_.unlock();
        if (!queued)
            sweep_.store(true, std::memory_order_release);
        return;
    }
    if (!lockProducers()) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const bool queued = others_->push(Other{id, value});
    producers_.unlock();
    if (!queued)
        dropped_.fetch_add(1, std::memory_order_relaxed);
}

bool VST3ValueCrossing::pending(uint32_t id, double& value) const
{
    if (!ready_.load(std::memory_order_acquire))
        return false;
    const int64_t index = slotOf(id);
    if (index < 0)
        return false;
    const Slot& slot = slots_[static_cast<size_t>(index)];
    if (!slot.waiting.load(std::memory_order_acquire))
        return false;
    value = slot.value.load(std::memory_order_acquire);
    return true;
}

} // namespace tarvik
