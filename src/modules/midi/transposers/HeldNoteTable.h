#pragma once
#include <array>
#include <cstdint>
#include <cstring>

namespace tarvik {

// What a note module remembers about the note-ons it changed or dropped, so
// that the matching note-off follows them: an entry per (channel, note
// number, cents offset) with the note number and cents offset that were
// sent for it. Cents offsets match only when every bit agrees, as the
// note-off of a note-on carries the same float.
//
// Fixed capacity, so the processing thread never allocates: insert fails
// when the table is full, and the owner then does not send a note it could
// not end (or, for a dropped note, lets its note-off pass as one whose
// note-on it never saw).
//
// Threads: the owner's processing thread only.
class HeldNoteTable {
public:
    static constexpr int kCapacity = 512;

    struct Entry {
        uint8_t channel;
        uint8_t note;
        float cents;
        uint8_t sentNote;
        float sentCents;
    };

    // The entry of the key, or null.
    const Entry* find(uint8_t channel, uint8_t note, float cents) const
    {
        const int i = indexOf(channel, note, cents);
        return i < 0 ? nullptr : &entries_[size_t(i)];
    }
    // Enters the key unless it is there already (the older entry stays);
    // false when the table is full.
    bool insert(uint8_t channel, uint8_t note, float cents, uint8_t sentNote = 0, float sentCents = 0.0f)
    {
        if (indexOf(channel, note, cents) >= 0)
            return true;
        if (count_ == kCapacity)
            return false;
        entries_[size_t(count_++)] = Entry{channel, note, cents, sentNote, sentCents};
        return true;
    }
    // Removes the key; false when it was not there.
    bool erase(uint8_t channel, uint8_t note, float cents)
    {
        const int i = indexOf(channel, note, cents);
        if (i < 0)
            return false;
        entries_[size_t(i)] = entries_[size_t(--count_)];
        return true;
    }
    int size() const { return count_; }

private:
    static bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    int indexOf(uint8_t channel, uint8_t note, float cents) const
    {
        for (int i = 0; i < count_; ++i) {
            const Entry& e = entries_[size_t(i)];
            if (e.note == note && e.channel == channel && sameBits(e.cents, cents))
                return i;
        }
        return -1;
    }

    std::array<Entry, kCapacity> entries_{};
    int count_ = 0;
};

} // namespace tarvik
