/*
 * Collects posted jobs in one list and runs them from another: a pass swaps the two under the
 * list's mutex, then calls the units with only the pass lock held.
 */
#include "engine/workers/WorkerThread.h"

#include "engine/workers/FlushDenormals.h"
#include "engine/workers/WorkUnit.h"
#include "util/threads/MutexLocker.h"

#include <algorithm>

namespace tarvik {

WorkerThread::WorkerThread(int32_t index)
    : ProcessingThread("WT", "WorkerThread", index), mutex_("WTM"), passLock_("WTP")
{
    units_.reserve(32);
    running_.reserve(32);
}

WorkerThread::~WorkerThread() = default;

void WorkerThread::addWorkUnit(WorkUnit* unit)
{
    MutexLocker locker(mutex_);
    units_.push_back(unit);
    setActive(true);
}

bool WorkerThread::tryAddWorkUnit(WorkUnit* unit)
{
    if (!mutex_.tryLock())
        return false;
    // A full buffer would make push_back reallocate, so the unit is refused instead.
    const bool room = units_.size() < units_.capacity();
    if (room) {
        units_.push_back(unit);
        setActive(true);
    }
    mutex_.unlock();
    return room;
}

void WorkerThread::removeWorkUnit(WorkUnit* unit)
{
    {
        // This lock ends before the wait below: runPass takes mutex_ inside passLock_, so holding
        // both here in the opposite order could deadlock.
        MutexLocker locker(mutex_);
        auto it = std::find(units_.begin(), units_.end(), unit);
        if (it != units_.end())
            units_.erase(it);
        if (units_.empty())
            setActive(false);
    }
    // A pass that took the unit before the removal holds the pass lock
    // until it has called it.
    MutexLocker wait(passLock_);
}

// A unit posted while the jobs run lands in units_ and waits for the next pass.
void WorkerThread::runPass()
{
    MutexLocker pass(passLock_);
    {
        MutexLocker locker(mutex_);
        // Swapping keeps both reserved buffers: posting never allocates.
        running_.swap(units_);
    }
    FlushDenormals denormals;
    for (WorkUnit* unit : running_)
        if (unit)
            unit->doWork();
    running_.clear();
}

} // namespace tarvik
