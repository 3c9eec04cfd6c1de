#pragma once
#include "model/context/InstanceEvent.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace tarvik {

// The posted queue of a patch instance: a bounded ring of whole
// InstanceEvent records that real-time threads fill without a lock and
// without allocating, and an unbounded list for threads that may wait and
// allocate (GUI, OSC), so that a burst from those never crowds out the ring.
// Records of one poster leave in the order posted; the ring is emptied
// before the list. When the ring is full the record is dropped and counted;
// the GUI thread reports the count.
//
// Threads: push from any thread; pushUnbounded from threads that may wait
// (it takes the list's mutex and allocates); pop and takeDropped from one
// consumer thread (the GUI thread).
class InstanceEventQueue {
public:
    // What the GUI thread logs when it takes the record over (posters off
    // the GUI thread do not log themselves).
    enum Note : uint8_t {
        Plain = 0,
        LogPosted = 1,   // "NodletInstance::pushEvent() id:" and the kind
        BadEvent = 2,    // a kind that needs a record came without one
    };

    // capacity is rounded up to a power of two (at least 2).
    explicit InstanceEventQueue(size_t capacity = 1024);
    ~InstanceEventQueue();
    InstanceEventQueue(const InstanceEventQueue&) = delete;
    InstanceEventQueue& operator=(const InstanceEventQueue&) = delete;

    // Copies the record in; false (and counted) when the ring is full.
    bool push(const InstanceEvent& event, Note note = Plain);
    // Appends the record to the unbounded list; never drops.
    void pushUnbounded(const InstanceEvent& event, Note note = Plain);
    // Takes the oldest complete record; false when there is none.
    bool pop(InstanceEvent& event, Note& note);
    // Records dropped since the last call.
    uint64_t takeDropped();

    size_t capacity() const { return mask_ + 1; }

private:
    struct Cell {
        std::atomic<size_t> sequence;
        Note note;
        InstanceEvent event;
    };

    std::unique_ptr<Cell[]> cells_;
    size_t mask_;
    alignas(64) std::atomic<size_t> enqueuePos_{0};
    alignas(64) std::atomic<size_t> dequeuePos_{0};
    std::atomic<uint64_t> dropped_{0};
    std::mutex listMutex_;
    std::deque<std::pair<InstanceEvent, Note>> list_;
};

} // namespace tarvik
