#pragma once
#include "model/events/MIDIEvent.h"
#include "util/threads/MutexOLD.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tarvik {

// The MIDI a hosted plug-in sends between blocks, held for the module's
// next block: a bounded list (room reserved once) under a named lock.
// Events beyond the room are dropped and counted.
//
// Threads: writers are the plug-in's threads (beginWrite waits for the lock,
// or only tries it on a processing thread); the reader is the block, which
// only tries the lock (beginRead) and leaves the events for the next block
// when it is busy.
class HostMidiBuffer {
public:
    HostMidiBuffer(const char* lockName, size_t capacity);

    // False when the lock could not be taken (nothing may be pushed then).
    bool beginWrite(bool realTime);
    // False (event dropped) when the list is full. Between begin and end.
    bool push(const MIDIEvent& event);
    void endWrite();

    bool beginRead();
    const std::vector<MIDIEvent>& events() const { return events_; }
    // Empties the list; between beginRead and endRead.
    void clear() { events_.clear(); }
    // Drops the first count events (the ones taken); between beginRead and endRead.
    void removeFirst(size_t count)
    {
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(std::min(count, events_.size())));
    }
    void endRead();

    size_t capacity() const { return capacity_; }
    // Events dropped because the list was full. Any thread (relaxed count).
    size_t dropped() const { return dropped_; }

private:
    MutexOLD lock_;
    const size_t capacity_;
    std::vector<MIDIEvent> events_;
    size_t dropped_ = 0;
};

} // namespace tarvik
