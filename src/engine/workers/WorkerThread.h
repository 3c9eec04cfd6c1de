#pragma once
#include "engine/workers/ProcessingThread.h"
#include "util/threads/MutexOLD.h"

#include <vector>

namespace tarvik {

class WorkUnit;

// The work-unit thread: runs the jobs plug-in hosts post during a block,
// once per posting, after the driver woke it at the end of the block. The
// units run outside the list's lock, so a poster never waits for a job.
//
// Threads: addWorkUnit from any thread, the audio thread included (takes
// "WTM" for one append; no allocation while fewer than 32 units are
// queued); tryAddWorkUnit from real-time threads (never waits nor
// allocates); removeWorkUnit on the GUI thread (takes "WTM", then waits for a
// running pass); the driver calls requestPass when isActive.
class WorkerThread : public ProcessingThread {
public:
    explicit WorkerThread(int32_t index);
    ~WorkerThread() override;

    // Appends the unit (no duplicate test) and marks the thread active.
    void addWorkUnit(WorkUnit* unit);
    // The same without waiting: false when "WTM" is busy or the queue's
    // reserved room is full, and the caller tries again later.
    bool tryAddWorkUnit(WorkUnit* unit);
    // Removes the first entry of the unit; the thread becomes idle when no
    // unit is left. Returns only once no pass can still call the unit.
    void removeWorkUnit(WorkUnit* unit);

protected:
    void runPass() override;

private:
    std::vector<WorkUnit*> units_;   // under mutex_
    std::vector<WorkUnit*> running_; // thread only
    MutexOLD mutex_;                 // "WTM"
    MutexOLD passLock_;              // "WTP": held for a whole pass
};

} // namespace tarvik
