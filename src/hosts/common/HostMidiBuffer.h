#pragma once
#include "model/events/MIDIEvent.h"
#include "util/threads/MutexOLD.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tarvik {

// The MIDI a hosted plug-in sends between blocks, held for the module's
// next block: a bounded list (room reserved once) under a named lock.
// Events beyond the room are dropped and counted. Its static helpers are
// how every format takes a block's events from the module's MIDI inputs and
// puts what its plug-in sent onto the outputs.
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

    // Moves the held events onto the outputs; between beginRead and endRead.
    // target(event) names the output list, or null to discard the event; an
    // output takes what fits its reserved room and the rest waits for the
    // next block rather than make processing allocate.
    template <typename Target>
    void moveTo(Target&& target)
    {
        size_t moved = 0;
        for (const MIDIEvent& e : events_) {
            if (std::vector<MIDIEvent>* out = target(e)) {
                if (out->size() >= out->capacity())
                    break;
                out->push_back(e);
            }
            ++moved;
        }
        removeFirst(moved);
    }

    // The block's events on the first inputs MIDI inputs of ports (a
    // module's midiPorts()), input by input in their order: f(event, input).
    template <typename Ports, typename F>
    static void forEachInput(const Ports& ports, uint32_t inputs, F&& f)
    {
        for (uint32_t p = 0; p < inputs; ++p)
            for (const MIDIEvent& e : ports.in(p))
                f(e, p);
    }
    template <typename Ports>
    static size_t inputCount(const Ports& ports, uint32_t inputs)
    {
        size_t n = 0;
        for (uint32_t p = 0; p < inputs; ++p)
            n += ports.in(p).size();
        return n;
    }

    // An event the plug-in sent within the block onto an output list, in its
    // reserved room; false when full (the event is dropped and counted with
    // every list's overflow).
    static bool deliver(std::vector<MIDIEvent>& out, const MIDIEvent& event);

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
