#pragma once
#include "util/threads/BoundedSpscQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvik {

// Parameter values crossing from any thread to one consumer thread (to the
// plug-in's processing, or to its edit controller on the GUI thread). Each
// known parameter has a slot holding its latest value and a waiting mark;
// setting a value that was not waiting puts the slot's index on a bounded
// single-producer/single-consumer ring (producers serialised by a lock), and
// the consumer takes each waiting value once, the newest one. A ring of n
// slots never holds more than 2n entries in practice; when the ring is full,
// or a real-time producer finds the lock busy, the value still waits in its
// slot and a sweep mark makes the consumer look at every slot: no value is
// lost and nobody waits on a real-time thread. Parameters without a slot go
// through a second bounded ring (a full ring drops and counts).
//
// Threads: prepare on the owner's thread before any set or take; set from
// any thread (a real-time caller, by ThreadRole, only tries the lock); take
// and pending on the one consumer thread; dropped from any thread.
class VST3ValueCrossing {
public:
    VST3ValueCrossing();
    ~VST3ValueCrossing();
    VST3ValueCrossing(const VST3ValueCrossing&) = delete;
    VST3ValueCrossing& operator=(const VST3ValueCrossing&) = delete;

    // ids: the parameters that get a slot (any order, duplicates ignored).
    void prepare(const std::vector<uint32_t>& ids, size_t otherRoom = 256);
    void set(uint32_t id, double value);
    // f(id, value) for every value waiting (once each, the newest), then the
    // values of parameters without a slot in the order they were set.
    template <typename F>
    void take(F&& f)
    {
        if (!ready_.load(std::memory_order_acquire))
            return;
        uint32_t index = 0;
        while (ring_->pop(index))
            deliver(index, f);
        if (sweep_.exchange(false, std::memory_order_acq_rel))
            for (uint32_t i = 0; i < ids_.size(); ++i)
                deliver(i, f);
        Other other;
        while (others_->pop(other))
            f(other.id, other.value);
    }
    // The value waiting for id, if any (the consumer's view; no take).
    bool pending(uint32_t id, double& value) const;
    size_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    struct Slot {
        std::atomic<double> value{0.0};
        std::atomic<bool> waiting{false};
    };
    struct Other {
        uint32_t id = 0;
        double value = 0.0;
    };
    template <typename F>
    void deliver(uint32_t index, F& f)
    {
        Slot& slot = slots_[index];
        if (slot.waiting.exchange(false, std::memory_order_acq_rel))
            f(ids_[index], slot.value.load(std::memory_order_acquire));
    }
    // Takes the producers' lock; false (nothing taken) when a real-time
    // caller finds it busy.
    bool lockProducers();
    int64_t slotOf(uint32_t id) const;

    std::vector<uint32_t> ids_;  // ascending; fixed once prepared
    std::unique_ptr<Slot[]> slots_;
    std::unique_ptr<BoundedSpscQueue<uint32_t>> ring_;
    std::unique_ptr<BoundedSpscQueue<Other>> others_;
    std::mutex producers_;  // "value crossing producers": the push side of both rings
    std::atomic<bool> ready_{false};
    std::atomic<bool> sweep_{false};
    std::atomic<size_t> dropped_{0};
};

} // namespace tarvik
