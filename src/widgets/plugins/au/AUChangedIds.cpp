/*
 * Collects changed parameter ids under a lock that is only ever tried, with atomic slots and an
 * overflow flag as fallbacks. queue fills one of the three, pending peeks at them without locking,
 * and take empties them.
 */
#include "widgets/plugins/au/AUChangedIds.h"

namespace tarvik {

AUChangedIds::AUChangedIds()
{
    for (auto& slot : retry_)
        slot.store(kEmpty, std::memory_order_relaxed);
}

void AUChangedIds::queue(int32_t id)
{
    if (lock_.tryLock()) {
        ids_.insert(id);
        count_.store(ids_.size(), std::memory_order_release);
        lock_.unlock();
        return;
    }
    // Busy: park the id where the tick finds it without the lock.
    for (auto& slot : retry_) {
        int64_t expected = kEmpty;
        // Another thread may still park the same id in a second slot; the set in take merges the
        // two.
        if (slot.load(std::memory_order_relaxed) == id)
            return;
        if (slot.compare_exchange_strong(expected, id, std::memory_order_release, std::memory_order_relaxed))
            return;
    }
    overflow_.store(true, std::memory_order_release);
}

bool AUChangedIds::pending() const
{
    if (count_.load(std::memory_order_acquire) > 0 || overflow_.load(std::memory_order_acquire))
        return true;
    for (const auto& slot : retry_)
        if (slot.load(std::memory_order_acquire) != kEmpty)
            return true;
    return false;
}

bool AUChangedIds::take(std::set<int32_t>& out, bool& all)
{
    // The flag and the slots are emptied before the lock is tried, so their contents reach the
    // caller even when take returns false.
    all = overflow_.exchange(false, std::memory_order_acq_rel);
    for (auto& slot : retry_) {
        const int64_t id = slot.exchange(kEmpty, std::memory_order_acq_rel);
        if (id != kEmpty)
            out.insert(static_cast<int32_t>(id));
    }
    if (count_.load(std::memory_order_acquire) == 0)
        return true;
    // count_ stays above zero here, so pending keeps reporting work.
    if (!lock_.tryLock())
        return false;
    // Swapped out, so writers find the lock free again at once.
    std::set<int32_t> taken;
    taken.swap(ids_);
    count_.store(0, std::memory_order_release);
    lock_.unlock();
    out.insert(taken.begin(), taken.end());
    return true;
}

} // namespace tarvik
