#pragma once
#include "model/events/MIDIEvent.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// Messages waiting for their due time (samples or quarter notes), kept in
// due order; messages due at the same time keep the order they were stored
// in. All room is taken when the queue is made, so nothing allocates while
// processing. The last kNoteOffRoom places are kept for note-offs: a queue
// that is nearly full refuses new notes and other messages, but still takes
// the note-offs that end notes already on their way.
//
// No lock: the processing thread owns it.
template <class Key>
class TimedEventQueue {
public:
    static constexpr size_t kNoteOffRoom = 2048;
    static constexpr size_t kDefaultCapacity = 4096;
    // Room a module's output needs for one block: every queued message and
    // a note-off for every note it may have sent.
    static constexpr size_t kOutputRoom = kDefaultCapacity + 16 * 128;

    explicit TimedEventQueue(size_t capacity = kDefaultCapacity) : capacity_(std::max(capacity, kNoteOffRoom + 1))
    {
        items_.reserve(capacity_);
    }

    static bool isNoteOff(const MIDIEvent& e)
    {
        return e.kind() == 0x80 || (e.kind() == 0x90 && (e.data2 & 0x7F) == 0);
    }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    size_t capacity() const { return capacity_; }

    // False, and nothing stored, when there is no room for the message.
    bool push(Key due, const MIDIEvent& event)
    {
        const size_t limit = isNoteOff(event) ? capacity_ : capacity_ - kNoteOffRoom;
        if (items_.size() >= limit)
            return false;
        const auto at = std::upper_bound(items_.begin(), items_.end(), due,
                                         [](Key k, const Item& i) { return k < i.due; });
        items_.insert(at, Item{due, event});
        return true;
    }

    // f(due, event) for every message due before `to`, in due order; they
    // leave the queue.
    template <class F>
    void popBefore(Key to, F&& f)
    {
        size_t n = 0;
        while (n < items_.size() && items_[n].due < to)
            ++n;
        for (size_t i = 0; i < n; ++i)
            f(items_[i].due, items_[i].event);
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(n));
    }

    void clear() { items_.clear(); }

private:
    struct Item {
        Key due;
        MIDIEvent event;
    };
    size_t capacity_;
    std::vector<Item> items_;
};

// The notes a module has sent and not yet ended, by channel, note and cents,
// in a fixed table (16 channels x 128 notes); a note sent twice is held once.
class SentNotes {
public:
    SentNotes() { notes_.reserve(kCapacity); }

    void track(const MIDIEvent& e)
    {
        const uint8_t kind = e.kind();
        if (kind != 0x80 && kind != 0x90)
            return;
        const Note n{e.channel(), uint8_t(e.data1 & 0x7F), std::isnan(e.cents) ? 0.0f : e.cents};
        auto it = std::lower_bound(notes_.begin(), notes_.end(), n, before);
        const bool found = it != notes_.end() && !before(n, *it);
        if (kind == 0x90 && (e.data2 & 0x7F) != 0) {
            if (!found && notes_.size() < kCapacity)
                notes_.insert(it, n);
        } else if (found) {
            notes_.erase(it);
        }
    }

    // A note-on of velocity 0 at offset for every note held, on its own
    // channel (by note, then cents, then channel), appended to out; then
    // nothing is held.
    void close(std::vector<MIDIEvent>& out, int32_t offset)
    {
        for (const Note& n : notes_) {
            MIDIEvent off;
            off.status = uint8_t(0x90 | n.channel);
            off.data1 = n.note;
            off.offset = offset;
            off.cents = n.cents;
            out.push_back(off);
        }
        notes_.clear();
    }

    size_t size() const { return notes_.size(); }
    void clear() { notes_.clear(); }

private:
    static constexpr size_t kCapacity = 16 * 128;
    struct Note {
        uint8_t channel;
        uint8_t note;
        float cents;
    };
    static bool before(const Note& a, const Note& b)
    {
        if (a.note != b.note)
            return a.note < b.note;
        if (a.cents != b.cents)
            return a.cents < b.cents;
        return a.channel < b.channel;
    }
    std::vector<Note> notes_;
};

} // namespace tarvik
