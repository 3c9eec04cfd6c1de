#pragma once
#include "util/threads/MutexOLD.h"

#include <vector>

namespace tarvik {

class SyncSource;
class SyncSourceListener;

// The per-instance registry of transport sources, so that windows can offer
// them. Its lock "SSMSrcs" guards both source lists and the notification of
// its listeners; the listener list itself is changed on the GUI thread only,
// without the lock.
class SyncSourceManager {
public:
    SyncSourceManager();
    virtual ~SyncSourceManager();
    SyncSourceManager(const SyncSourceManager&) = delete;
    SyncSourceManager& operator=(const SyncSourceManager&) = delete;

    // Registers a source once and tells every listener. Any thread; lock.
    void addSource(SyncSource* source);
    // Unregisters a listed source and tells every listener. Any thread; lock.
    void removeSource(SyncSource* source);
    // Appends every listed source in order. Any thread; lock.
    void getSources(std::vector<SyncSource*>& out);
    // Appends the known sources (same additions and removals). Any thread; lock.
    void getKnownSources(std::vector<SyncSource*>& out);

    // GUI thread, no lock: appends a non-null listener (no duplicate check);
    // removes the first entry of a listener.
    void addSyncSourceListener(SyncSourceListener* listener);
    void removeSyncSourceListener(SyncSourceListener* listener);

private:
    std::vector<SyncSource*> sources_;
    std::vector<SyncSource*> knownSources_;
    std::vector<SyncSourceListener*> listeners_;
    MutexOLD lock_;
};

} // namespace tarvik
