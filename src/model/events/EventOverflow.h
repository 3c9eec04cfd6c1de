#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// Every event list that processing fills (a connector's MIDI or discrete
// events, a module's scratch, timeline and slice lists) has room for this
// many entries, reserved when the list is built, off the processing thread,
// so filling it never allocates.
inline constexpr size_t kEventListCapacity = 256;
// A block cut at its events: a run before every event and one after the last.
inline constexpr size_t kSliceListCapacity = 2 * kEventListCapacity + 1;

// Events that did not fit into their list were dropped; processing counts
// them here and the GUI thread's idle pass logs the count.
class EventOverflow {
public:
    // Any thread, real-time ones too (one relaxed atomic add).
    static void count(size_t dropped) noexcept
    {
        if (dropped)
            dropped_.fetch_add(dropped, std::memory_order_relaxed);
    }
    // The count since the last take, zeroed. Any thread.
    static uint64_t take() noexcept { return dropped_.exchange(0, std::memory_order_relaxed); }
    // Logs "<n> events did not fit into their lists and were dropped" when
    // any were since the last report. GUI thread (it writes a log line).
    static void report();

private:
    static inline std::atomic<uint64_t> dropped_{0};
};

// How many entries the list may hold without growing: its reserved room, at
// least kEventListCapacity (a list built without room may grow once to it).
template <class Event>
size_t eventRoom(const std::vector<Event>& list)
{
    return std::max(list.capacity(), kEventListCapacity) - list.size();
}

// Appends what fits of [first, first + n); the rest is dropped and counted.
// Any thread.
template <class Event>
void appendBounded(std::vector<Event>& out, const Event* first, size_t n)
{
    const size_t fits = std::min(n, eventRoom(out));
    out.insert(out.end(), first, first + fits);
    EventOverflow::count(n - fits);
}

// Appends the event when it fits, else drops and counts it. Any thread.
template <class Event>
bool pushBounded(std::vector<Event>& out, const Event& event)
{
    if (eventRoom(out) == 0) {
        EventOverflow::count(1);
        return false;
    }
    out.push_back(event);
    return true;
}

} // namespace tarvik
