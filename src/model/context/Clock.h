#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace tarvik {

// Receives a call at the start (pre-clock pass, preClock 1) and at the end
// (post-clock pass, preClock 0) of every block, with the block's stamp.
class ClockListener {
public:
    virtual ~ClockListener() = default;
    // Runs on the thread that drives the block. Must not add or remove
    // listeners of the clock that ticks it.
    virtual void clockTick(uint64_t stamp, int preClock) = 0;
    // True when a module that listens may be changed by a step of an edit
    // that blocks run beside: its tick touches nothing the step changes,
    // or it leaves its ticks while the step holds it fenced.
    virtual bool ticksBesideEdits() const { return false; }
};

// The block clock of an instance or of a DSP adapter's inner group. Listeners
// are ticked in the order added; a listener added twice is ticked twice. The
// clock does not own its listeners.
//
// Threads: preClock/postClock run on the thread that drives the block; add
// and remove on any thread (mostly the GUI thread). Each list has its own
// lock ("PreClock", "PostClock"); a pass holds it from the first tick to the
// last, so a change waits for a running pass and the reverse. The wait is
// bounded by one vector insert or erase: skipping a pass instead would
// lose ticks that hop counters and recorders rely on.
class Clock {
public:
    Clock();
    virtual ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Null listeners are ignored. Takes the list's lock.
    void addPreClockListener(ClockListener* listener);
    void addPostClockListener(ClockListener* listener);
    // Removes the first matching entry; false for null or when none matched.
    // Takes the list's lock (not for null).
    bool removePreClockListener(ClockListener* listener);
    bool removePostClockListener(ClockListener* listener);
    // True when the listener is on the pre-clock (post-clock) list. Takes
    // its lock.
    bool hasPreClockListener(const ClockListener* listener);
    bool hasPostClockListener(const ClockListener* listener);

    // Ticks every listener of the list with (stamp, 1) or (stamp, 0). A
    // throwing listener ends the pass: the lock is released and the
    // exception goes on to the driver.
    void preClock(uint64_t stamp);
    void postClock(uint64_t stamp);

private:
    std::vector<ClockListener*> postListeners_;
    std::vector<ClockListener*> preListeners_;
    std::mutex preLock_;   // "PreClock"
    std::mutex postLock_;  // "PostClock"
};

} // namespace tarvik
