#pragma once
#include <array>
#include <atomic>
#include <cstddef>

namespace tarvik {

class NodletInstance;
struct PlayStopRecord;

// The play/stop records of the open patches as the block drivers' threads
// find them: a table of slots that the GUI thread fills and empties as
// patches open and close, read without a lock, so that a block of a
// playing patch never walks the manager's map while the GUI thread opens or
// closes another patch beside it. A slot emptied is no longer read by its
// instance's driver (a patch closes once it has stopped).
//
// Threads: put, remove and clear on the GUI thread; find on any thread,
// allocating nothing.
class DrivenRecords {
public:
    static constexpr size_t kSlots = 64;

    // The instance's record, replacing the one it had; false when every
    // slot is taken (the record is then found through the map alone).
    bool put(NodletInstance* instance, PlayStopRecord* record)
    {
        Slot* free = nullptr;
        for (Slot& slot : slots_) {
            NodletInstance* held = slot.instance.load(std::memory_order_relaxed);
            if (held == instance) {
                slot.record.store(record, std::memory_order_release);
                return true;
            }
            if (!held && !free)
                free = &slot;
        }
        if (!free)
            return false;
        free->record.store(record, std::memory_order_release);
        free->instance.store(instance, std::memory_order_release);
        return true;
    }
    void remove(const NodletInstance* instance)
    {
        for (Slot& slot : slots_)
            if (slot.instance.load(std::memory_order_relaxed) == instance) {
                slot.instance.store(nullptr, std::memory_order_release);
                slot.record.store(nullptr, std::memory_order_release);
            }
    }
    void clear()
    {
        for (Slot& slot : slots_) {
            slot.instance.store(nullptr, std::memory_order_release);
            slot.record.store(nullptr, std::memory_order_release);
        }
    }
    // Null when the instance has no slot.
    PlayStopRecord* find(const NodletInstance* instance) const
    {
        for (const Slot& slot : slots_)
            if (slot.instance.load(std::memory_order_acquire) == instance)
                return slot.record.load(std::memory_order_acquire);
        return nullptr;
    }

private:
    struct Slot {
        std::atomic<NodletInstance*> instance{nullptr};
        std::atomic<PlayStopRecord*> record{nullptr};
    };
    std::array<Slot, kSlots> slots_;
};

} // namespace tarvik
