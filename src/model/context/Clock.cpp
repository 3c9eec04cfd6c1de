/*
 * Keeps two independent listener lists, one ticked before a block and one after it, each under its
 * own mutex. Adding, removing and ticking run through shared helpers that take the list together
 * with its lock, so both lists follow the same rules. Listeners are stored as plain pointers and
 * must be removed before they are destroyed.
 */
#include "model/context/Clock.h"

#include <algorithm>

namespace tarvik {

namespace {

void addTo(std::mutex& lock, std::vector<ClockListener*>& list, ClockListener* listener)
{
    if (!listener)
        return;
    std::lock_guard guard(lock);
    list.push_back(listener);
}

// Erasing in place keeps the tick order of the rest: taking A from [A, B, A] leaves [B, A], so a
// listener added twice needs two removals.
bool removeFrom(std::mutex& lock, std::vector<ClockListener*>& list, ClockListener* listener)
{
    if (!listener)
        return false;
    std::lock_guard guard(lock);
    auto it = std::find(list.begin(), list.end(), listener);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

void tick(std::mutex& lock, std::vector<ClockListener*>& list, uint64_t stamp, int preClock)
{
    // Held for the whole loop: a concurrent push_back or erase would invalidate its iterators. The
    // mutex is not recursive, so a listener that changes this same list from its tick would block
    // on itself.
    std::lock_guard guard(lock);
    for (ClockListener* listener : list)
        listener->clockTick(stamp, preClock);
}

} // namespace

Clock::Clock() = default;

Clock::~Clock()
{
    std::lock_guard post(postLock_);
    postListeners_.clear();
    std::lock_guard pre(preLock_);
    preListeners_.clear();
}

void Clock::addPreClockListener(ClockListener* listener)
{
    addTo(preLock_, preListeners_, listener);
}

void Clock::addPostClockListener(ClockListener* listener)
{
    addTo(postLock_, postListeners_, listener);
}

bool Clock::removePreClockListener(ClockListener* listener)
{
    return removeFrom(preLock_, preListeners_, listener);
}

bool Clock::removePostClockListener(ClockListener* listener)
{
    return removeFrom(postLock_, postListeners_, listener);
}

bool Clock::hasPreClockListener(const ClockListener* listener)
{
    std::lock_guard guard(preLock_);
    return std::find(preListeners_.begin(), preListeners_.end(), listener) != preListeners_.end();
}

bool Clock::hasPostClockListener(const ClockListener* listener)
{
    std::lock_guard guard(postLock_);
    return std::find(postListeners_.begin(), postListeners_.end(), listener) != postListeners_.end();
}

void Clock::preClock(uint64_t stamp)
{
    tick(preLock_, preListeners_, stamp, 1);
}

void Clock::postClock(uint64_t stamp)
{
    tick(postLock_, postListeners_, stamp, 0);
}

} // namespace tarvik
