#pragma once
#include "model/events/MIDIEvent.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// The recorded events of a MIDI loop buffer, ordered by their position on
// the buffer's timeline (samples or quarter notes); events at one position
// keep the order in which they were stored. All room is taken when the
// store is made, so storing never allocates: a full store refuses the event.
//
// Records sit in the order they arrived; a sorted list of their indexes
// gives the timeline order, so a store moves four bytes per later event
// instead of whole records.
//
// No lock: the owner guards it (the buffers' "NMB"/"NMSB").
template <class Key>
class MIDIEventStore {
public:
    explicit MIDIEventStore(size_t capacity) : records_(capacity), order_()
    {
        order_.reserve(capacity);
    }

    size_t size() const { return order_.size(); }
    size_t capacity() const { return records_.size(); }
    bool full() const { return order_.size() >= records_.size(); }

    // False, and nothing stored, when the store is full.
    bool store(Key position, const MIDIEvent& event)
    {
        if (full())
            return false;
        const auto index = static_cast<uint32_t>(order_.size());
        records_[index] = {position, event};
        const auto at = std::upper_bound(order_.begin(), order_.end(), position,
                                         [this](Key k, uint32_t i) { return k < records_[i].position; });
        order_.insert(at, index);
        return true;
    }

    void clear() { order_.clear(); }

    // f(position, event) for every event with from <= position < to, in
    // timeline order.
    template <class F>
    void forRange(Key from, Key to, F&& f) const
    {
        auto it = std::lower_bound(order_.begin(), order_.end(), from,
                                   [this](uint32_t i, Key k) { return records_[i].position < k; });
        for (; it != order_.end() && records_[*it].position < to; ++it)
            f(records_[*it].position, records_[*it].event);
    }

    // f(position, event) for every event, in timeline order.
    template <class F>
    void forEach(F&& f) const
    {
        for (uint32_t i : order_)
            f(records_[i].position, records_[i].event);
    }

private:
    struct Record {
        Key position{};
        MIDIEvent event;
    };
    std::vector<Record> records_;
    std::vector<uint32_t> order_;
};

} // namespace tarvik
