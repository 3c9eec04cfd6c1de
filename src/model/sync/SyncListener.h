#pragma once
#include "model/module/Contextual.h"

#include <atomic>

namespace tarvik {

class SyncSource;
struct SyncInfo;

// A follower of a transport source (every module is one). The source points
// the listener at its record once per block; the listener reads it during
// its own processing through getSyncInfo().
//
// setSyncSource runs on the GUI thread and takes the old source's lock "SS".
// getSyncInfo may be read on any thread.
class SyncListener : public virtual Contextual {
public:
    SyncListener() = default;
    SyncListener(const SyncListener&) = delete;
    SyncListener& operator=(const SyncListener&) = delete;
    // Leaves its source's listener list.
    ~SyncListener() override;

    // Leaves the current source's list and remembers the new one (may be
    // null). It does not join the new source: callers also call
    // SyncSource::addListener. The record pointer is dropped on leaving so
    // that it never outlives the source that handed it out.
    virtual void setSyncSource(SyncSource* source);
    virtual SyncSource* getSyncSource() const;

    // The record to read this block, null while not connected.
    const SyncInfo* getSyncInfo() const { return syncInfo_.load(std::memory_order_acquire); }

    // The same module's source part when the listener also is a source (a
    // group sets it in its init): records are passed on through it.
    void setOwnSource(SyncSource* source);
    SyncSource* getOwnSource() const { return ownSource_; }

private:
    friend class SyncSource;

    // Sets the record pointer and passes it on to the listeners of the own
    // source, if any. Caller holds the lock of the source that lists us.
    void receiveSyncInfo(const SyncInfo* info);

    // Read by a source's processing thread (connectListeners), written on
    // the GUI thread.
    std::atomic<SyncSource*> source_{nullptr};
    // Written by the source's processing thread, read by ours.
    std::atomic<const SyncInfo*> syncInfo_{nullptr};
    SyncSource* ownSource_ = nullptr;
};

} // namespace tarvik
