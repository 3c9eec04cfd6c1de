/*
 * Keeps non-GUI idle listeners under one mutex and calls them in a pass that ends by reporting
 * event overflows.
 */
#include "engine/idle/NonGuiIdleList.h"

#include "model/context/NonGuiIdleListener.h"
#include "model/events/EventOverflow.h"
#include "util/threads/MutexLocker.h"

#include <algorithm>

namespace tarvik {

NonGuiIdleList::NonGuiIdleList() : lock_("NGIG")
{
}

NonGuiIdleList::~NonGuiIdleList() = default;

void NonGuiIdleList::add(NonGuiIdleListener* listener)
{
    MutexLocker locker(lock_);
    if (listener)
        listeners_.push_back(listener);
}

bool NonGuiIdleList::remove(NonGuiIdleListener* listener)
{
    if (!listener)
        return false;
    // Waits for a pass running on another thread, so a listener listed once is no longer being
    // called when this returns.
    MutexLocker locker(lock_);
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return false;
    listeners_.erase(it);
    return true;
}

void NonGuiIdleList::runIdle()
{
    // Tested before locking, because a nested call would otherwise ask for the mutex the outer
    // pass holds.
    if (running_)
        return;
    running_ = true;
    {
        MutexLocker locker(lock_);
        for (NonGuiIdleListener* listener : listeners_)
            listener->onNonGuiIdle();
    }
    // Processing only counts what its full event lists dropped; the line is
    // written here, off the processing threads.
    EventOverflow::report();
    running_ = false;
}

size_t NonGuiIdleList::size()
{
    MutexLocker locker(lock_);
    return listeners_.size();
}

} // namespace tarvik
