#pragma once
#include <initializer_list>
#include <vector>
#include "model/context/InstanceEvent.h"

namespace tarvik {

class Clock;
class ClockListener;
class DSPInfo;
class FFTSyncListener;
class GuiIdleListener;
struct InputConnection;
class MutexOLD;
class Nodlet;
class NonGuiIdleListener;
class SyncSourceManager;

// How modules, sync sources, the patch reader and the devices reach their
// patch instance. The instance implements it; tests use a fake.
class NodletContext {
public:
    virtual ~NodletContext() = default;

    // Idle and clock listener lists. GUI thread; no duplicate check, null
    // ignored. remove* answer whether the listener was registered.
    virtual void addGuiIdleListener(GuiIdleListener* listener) = 0;
    virtual void addNonGuiIdleListener(NonGuiIdleListener* listener) = 0;
    virtual void addFFTSyncListener(FFTSyncListener* listener) = 0;
    virtual void addPreClockListener(ClockListener* listener) = 0;
    virtual void addPostClockListener(ClockListener* listener) = 0;
    virtual bool removeGuiIdleListener(GuiIdleListener* listener) = 0;
    virtual bool removeNonGuiIdleListener(NonGuiIdleListener* listener) = 0;
    virtual bool removeFFTSyncListener(FFTSyncListener* listener) = 0;
    virtual bool removePreClockListener(ClockListener* listener) = 0;
    virtual bool removePostClockListener(ClockListener* listener) = 0;

    // The instance's registry of transport sources, created with it.
    virtual SyncSourceManager* getSyncSourceManager() = 0;
    // The current DSP settings.
    virtual DSPInfo* getDSPInfo() = 0;
    // The block clock of the instance (its post-clock list ticks after each
    // block); null when the context has none.
    virtual Clock* getClock() const { return nullptr; }

    // Posts an event from any thread: kinds 0 and 1 only raise flags; on
    // the GUI thread most kinds run at once, from other threads the record
    // is queued under the event-queue lock. The record may be null for
    // kinds without payload.
    virtual void pushEvent(unsigned kind, const InstanceEvent* event) = 0;

    // The graph lock ("Graph%p"): edits on the GUI thread lock it, real-time
    // threads only try it. Groups hold it while they change a listener's
    // input connections and connection counts. Null when the context has none.
    virtual MutexOLD* getGraphLock() = 0;

    // Takes the graph lock for one step of an edit that changes only the
    // modules named (a cable's two ends, a child leaving its group, null
    // entries ignored): the instance lets blocks run beside a step none of
    // whose modules a block can reach (HandoverMutex::lockBeside), or whose
    // modules the walk can leave as they stand meanwhile
    // (HandoverMutex::lockFenced). False
    // when there is no lock or the lock failed; released with
    // getGraphLock()->unlock(). GUI thread. By default: getGraphLock()->lock().
    virtual bool lockGraphStep(std::initializer_list<Nodlet*> changed);
    // Takes the graph lock for the rebuild of a module's pins (a plug-in's
    // relink): the module's cables were taken away (readers: the listeners
    // of those from its outputs) and it is switched off, and while it is,
    // nothing of it runs, its clock tick and block-start pass included. The
    // instance lets blocks run beside the rebuild where the walk can leave
    // the module as it stands. Released with getGraphLock()->unlock(). GUI
    // thread. By default: getGraphLock()->lock().
    virtual bool lockPinRebuild(Nodlet& module, const std::vector<Nodlet*>& readers);
    // A cable from producer into listener was made (GUI thread, after its
    // step): where the blocks reach the listener, they now reach the
    // producer and what feeds it. Nothing by default.
    virtual void cableMade(Nodlet& producer, Nodlet& listener)
    {
        (void)producer;
        (void)listener;
    }

    // A module joined a group, or took or gave up a worker: what runs a
    // group's members besides the walks may have changed. Nothing by
    // default. GUI thread.
    virtual void membersChanged() {}

    // True while the patch renders offline.
    virtual bool isOffline() const = 0;

    // The graph changed at `where`: the group whose links or children
    // changed, or the module whose enabling or processing mode changed;
    // null for a change that concerns the whole patch wherever it happens (a
    // module's worker). The engine recompiles what it runs from the graph. Called
    // on the GUI thread, under the graph lock when the change took it
    // (other threads may call it for mode changes: the engine then catches
    // up on the GUI thread). Nothing by default.
    virtual void graphChanged(Nodlet* where) { (void)where; }
    // A removal of many modules at once (a group closed, a selection
    // deleted) holds the recompiling between these two calls (through
    // GraphChangeHold): the changes inside compile nothing, and the end of
    // the outermost hold compiles what remains once. Holds nest. GUI thread
    // (other threads' calls are ignored). Nothing by default.
    virtual void holdGraphChanges() {}
    virtual void releaseGraphChanges() {}
    // Frees a module its group has let go of (NodletGroup::removeNodlet),
    // or a cable its listener has (Nodlet::removeInputConnection). While a hold
    // keeps the walks compiled before it running, those may still name
    // them: the instance then frees them at the hold's end, once walks
    // without them run, and the module gives up its UID and its links at
    // once (Nodlet::leaveRegistries), so a module built meanwhile may take
    // them. Deleted at once by default. GUI thread.
    virtual void freeRemoved(Nodlet* module);
    virtual void freeRemovedCable(Nodlet& listener, InputConnection* cable);
    // Before the graph lock is taken to remove a cable: what keeping it
    // needs is allocated now, so that the step under the lock allocates
    // nothing. Nothing by default. GUI thread.
    virtual void makeRoomForRemovedCable() {}
    // A module deleted at once, outside freeRemoved (a group's own pins):
    // forgotten as the listener of a cable freeRemovedCable kept. Nothing
    // by default.
    virtual void forgetListener(Nodlet& module) { (void)module; }
};

} // namespace tarvik
