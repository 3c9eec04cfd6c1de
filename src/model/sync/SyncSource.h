#pragma once
#include "model/module/Contextual.h"
#include "model/names/NamedObject.h"
#include "util/SyncInfo.h"
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

class SyncListener;

// A producer of transport (the transport module, clock followers, file
// players, plug-in hosts reporting a host transport, groups passing an outer
// source on). It fills its record once per block on its processing thread,
// calls SyncInfo::prepare, then connectListeners().
//
// The listener list is guarded by the source's lock "SS" (not recursive);
// records are passed down from the outermost source inward, one lock at a
// time.
class SyncSource : public virtual NamedObject, public virtual Contextual {
public:
    SyncSource();
    SyncSource(const SyncSource&) = delete;
    SyncSource& operator=(const SyncSource&) = delete;
    // Detaches every listener: their source and record pointers become null
    // (through nested sources too), so nobody keeps a pointer into this
    // source's record.
    ~SyncSource() override;

    // Points every listener at this source's record, unless this source
    // itself follows an outer source (then its listeners keep the outer
    // record passed down to them). Processing thread; takes "SS".
    virtual void connectListeners();
    // The owning module's UID.
    virtual std::string getSourceUID() const = 0;
    // True when a step of an edit may change the module beside the blocks:
    // the source's block-start pass reads nothing such a step changes (its
    // cables, its pins, what feeds it), so a pass while the module is left
    // as it stands hands its listeners the record of the block before.
    // A device that drives the patch answers true too: its pass reads its own record
    // and listeners, never a cable, and its driver leaves it while the fence
    // stands.
    virtual bool passesBesideEdits() const { return false; }
    // Sets every listener's record pointer to null, through nested sources.
    virtual void disconnectListeners();

    // Appends the listener unless already listed; does not touch the
    // listener (callers also call its setSyncSource). GUI thread; takes "SS".
    void addListener(SyncListener* listener);
    // Copies the listener list. Any thread; takes "SS".
    std::vector<SyncListener*> getListeners();
    // Moves on whenever a listener joins or the own listener changes, so a
    // block schedule that placed this source by its listeners can tell that
    // it was placed on an older list. Any thread.
    uint32_t listenerGeneration() const { return listenerGeneration_.load(std::memory_order_acquire); }
    // Moves on after any source's listener generation, on a line of its own:
    // a schedule that finds it where it was when it read its sources'
    // generations need not read them again (a block's source pass then reads
    // no line of a source that a worker runs). Any thread.
    static uint32_t anyListenerGeneration();

    // The source's own record; written only by its producer.
    SyncInfo& getSourceSyncInfo() { return syncInfo_; }
    const SyncInfo& getSourceSyncInfo() const { return syncInfo_; }
    // Process-wide running number (first source 0).
    int32_t getSourceNumber() const { return sourceNumber_; }

    // The same module's listener part when this source itself follows a
    // source (a group sets it in its init).
    void setOwnListener(SyncListener* listener);
    SyncListener* getOwnListener() const { return ownListener_; }

private:
    friend class SyncListener;

    // Sets the record pointer of every listener, recursing into listeners
    // that are sources themselves. Takes this source's lock.
    void passOn(const SyncInfo* info);
    // Removes the first entry of the listener; true when found. Takes the lock.
    bool removeListener(SyncListener* listener);
    // Moves this source's generation on, then the one of all sources.
    void moveGenerationOn();

    std::vector<SyncListener*> listeners_;
    SyncInfo syncInfo_;
    int32_t sourceNumber_;
    MutexOLD lock_;
    SyncListener* ownListener_ = nullptr;
    std::atomic<uint32_t> listenerGeneration_{0};
};

} // namespace tarvik
