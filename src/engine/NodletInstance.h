#pragma once
#include "engine/queues/DispatchTarget.h"
#include "model/context/GuiIdleListener.h"
#include "engine/queues/InstanceEventQueue.h"
#include "model/context/NodletContext.h"
#include "model/context/NonGuiIdleListener.h"
#include "util/threads/HandoverMutex.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvik {

class BlockRunner;
class CanvasLink;
class Clock;
class CommandProcessor;
class FFTReal;
class FFTSync;
class GroupAccess;
class GuiIdleList;
struct InputConnection;
class MainWindowLink;
class Nodlet;
class NodletInstance;
class NonGuiIdleList;
class PatchDocument;
class SyncSourceManager;
class WrapperNodlet;

// What the layers above the core plug into an instance: the makers of its
// undo history and of its document. Either may be empty (no document).
struct InstanceServices {
    std::function<std::unique_ptr<CommandProcessor>()> makeCommandProcessor;
    std::function<std::unique_ptr<PatchDocument>(NodletInstance& instance,
                                                 std::unique_ptr<CommandProcessor> commands)>
        makeDocument;
};

// One open patch and the DSP context it runs in: the document, the DSP
// settings with the FFT synchronizer and FFT of their size, the block clock,
// the sync-source registry, the graph lock, the event queue to the GUI
// thread and two idle lists.
//
// Threads: built, init, destroyed, resetStaticDSP, setOffline and OnIdle on
// the GUI thread; pushEvent from any thread (real-time ones included: off
// the GUI thread it only copies the record into a lock-free ring); the
// flags from any thread. The instance never takes the graph lock itself.
class NodletInstance : public NodletContext,
                       public GuiIdleListener,
                       public NonGuiIdleListener,
                       public DispatchTarget {
public:
    // Empty until init; nothing else may be used before.
    explicit NodletInstance(InstanceServices services = {});
    ~NodletInstance() override;
    NodletInstance(const NodletInstance&) = delete;
    NodletInstance& operator=(const NodletInstance&) = delete;

    // Once, on the GUI thread, which it records. sampleRate or blockSize -1:
    // none given. A path opens that patch; an empty path with loadDefault
    // opens the default patch.
    void init(int sampleRate, int blockSize, const std::string& path, bool loadDefault);

    // NodletContext
    void addGuiIdleListener(GuiIdleListener* listener) override;
    void addNonGuiIdleListener(NonGuiIdleListener* listener) override;
    void addFFTSyncListener(FFTSyncListener* listener) override;
    void addPreClockListener(ClockListener* listener) override;
    void addPostClockListener(ClockListener* listener) override;
    bool removeGuiIdleListener(GuiIdleListener* listener) override;
    bool removeNonGuiIdleListener(NonGuiIdleListener* listener) override;
    bool removeFFTSyncListener(FFTSyncListener* listener) override;
    bool removePreClockListener(ClockListener* listener) override;
    bool removePostClockListener(ClockListener* listener) override;
    SyncSourceManager* getSyncSourceManager() override;
    DSPInfo* getDSPInfo() override;
    void pushEvent(unsigned kind, const InstanceEvent* event) override;
    // A block driver asks for it while it tries (HandoverMutex).
    HandoverMutex* getGraphLock() override;
    bool isOffline() const override { return offline_.load(std::memory_order_relaxed); }
    // A change anywhere in the patch recompiles the block schedule at once
    // and empties the walk of the group where it happened (GUI thread,
    // under the graph lock when the change took it); the groups' walks are
    // compiled again on the next event pass. While a patch loads, and from
    // other threads, the recompiling waits for the end of the load or the
    // next event pass.
    void graphChanged(Nodlet* where) override;
    // While held, a change compiles nothing: blocks go on running the
    // schedule and the walks compiled before the hold, over modules that all
    // still exist (what the edit removes is kept by freeRemoved), and the
    // end of the outermost hold compiles the schedule and the walks of what
    // remains once (after the load, while a patch loads), publishes them,
    // waits out a block begun before, and only then frees what the edit
    // removed. A patch closing (the document has let go of its root) is
    // silent instead: its first change hands the runner an empty schedule
    // and holds the blocks (blocksHeld), each group changed has its walk
    // emptied once, and its modules are freed as it goes. GUI thread.
    void holdGraphChanges() override;
    void releaseGraphChanges() override;
    // A module or cable a held edit removed is kept until the hold's end
    // (see above); the module leaves the link pool and gives up its UID at
    // once (Nodlet::leaveRegistries). One that is or holds a DSP or
    // polyphony adapter with its groups (not one emptied of them) turns the
    // hold silent, as a patch closing, and what it kept is freed then.
    // Otherwise, and outside a hold, at once. GUI thread (other threads: at
    // once).
    void freeRemoved(Nodlet* module) override;
    void freeRemovedCable(Nodlet& listener, InputConnection* cable) override;
    void makeRoomForRemovedCable() override;
    void forgetListener(Nodlet& module) override;
    // A step of a held edit none of whose modules a block can reach lets
    // blocks run beside it (HandoverMutex::lockBeside): no module the walks
    // kept running by the hold name, nor one inside a group they name, a
    // worker-owned or clock-ticked one, an adapter, or one that feeds any
    // of those. A step that changes modules the blocks play runs beside
    // them too, those modules fenced (HandoverMutex::lockFenced), where each
    // is one the patch's walk runs plainly (a module of the patch's own
    // level, walked alone: fenceable), or inside a group of that level
    // that the walk can leave as a whole (the group fenced:
    // groupFenceable); so does a step outside a hold (a single cable made or
    // taken away) all of whose modules are fenceable, or inside such a group.
    // Every other step shuts blocks out.
    bool lockGraphStep(std::initializer_list<Nodlet*> changed) override;
    // The rebuild of a switched-off module's pins runs beside the blocks,
    // the module fenced, where it is a module of the patch's top level that
    // nothing but the patch's walk runs while it is switched off (its tick
    // and block-start pass run nothing of it then: pinRebuildFenceable),
    // and, inside a hold, each of the readers its taken cables leave in the
    // walks kept running reads nothing of it (readsBesideRebuild); inside a
    // group of the top level that the walk can leave as a whole, the group
    // is fenced (groupForRebuild); a group of the top level rebuilding its
    // own pins in a hold is fenced alone (groupPinsFenceable). Every other
    // rebuild shuts blocks out.
    bool lockPinRebuild(Nodlet& module, const std::vector<Nodlet*>& readers) override;
    // The step of a held edit that puts a group taken out of the patch
    // inside a new DSP adapter, or takes an adapter's group back out of it
    // (NodletInstanceAdapters.cpp): the group, or the adapter, that the
    // walks the hold keeps running still run is fenced where the walk can
    // leave it as a whole (leftAsAWhole); else the step shuts blocks out.
    // GUI thread; unlock() ends the step.
    bool lockAdapting(Nodlet& module);
    // The step of a held edit in which a new DSP adapter takes over the
    // group it was made of: the group is reset to the adapter's settings,
    // its readers are turned to the adapter and the walks published within
    // it (publishHeldChanges). The group, the adapter and the readers are
    // fenced, so that no block runs the group reset, nor reads it: the
    // readers keep their last block for the step's blocks, and hear the
    // adapter from the first block after it. Where one of them cannot be
    // fenced, the step shuts blocks out. GUI thread; unlock() ends it.
    bool lockAdopting(Nodlet& group, Nodlet& adapter, const std::vector<Nodlet*>& readers);
    // The step that puts a member of a group (at any depth) on a DSP worker
    // or takes it off one (assignToWorker): the group of the top level that
    // holds it fenced as a whole, with the member and the group's other
    // worker items beside it, where the walk can leave the group so
    // (groupLeftWithItsItems); else the whole lock. GUI thread; unlock()
    // ends it (src/engine/workers/WorkerAssignment.cpp).
    bool lockMemberOnWorker(Nodlet& member);
    // A held edit that puts a new polyphony adapter in the place of a group
    // the walks kept running still run publishes the walks of the patch as
    // it now stands once the adapter has its inputs, before the group's
    // readers are turned to it, the adapter in the schedule though no end
    // reads it yet: from the next block on a walk runs it, so they never
    // read a module no walk runs. What the hold removed is still kept to its
    // end. GUI thread; nothing outside a hold.
    void publishHeldChanges(Nodlet& adapter);
    void cableMade(Nodlet& producer, Nodlet& listener) override;
    void membersChanged() override;

    // The event pass (the GUI timer's 1/15 s list); the time is not used.
    void OnIdle(double elapsedMs) override;
    // The housekeeping pass over the instance's non-GUI idle list.
    void onNonGuiIdle() override;

    // DSP settings (GUI thread)
    // blockSize, fftSize, fftOverlap 0 and fftHigherPrecision -1 keep the
    // current values; stopAudio stops a running patch for the change and
    // restarts it afterwards.
    void resetStaticDSP(int sampleRate, int blockSize, int fftSize, int fftOverlap, int fftHigherPrecision,
                        bool stopAudio);
    void setOffline(bool offline);

    // DispatchTarget
    MainWindowLink* getMainWindowLink() override { return mainWindow_; }
    std::string getDocumentPath() override;
    int getPlayState() override { return isPlaying() ? 1 : 0; }

    // Links set by the layers above (GUI thread)
    void setMainWindow(MainWindowLink* window) { mainWindow_ = window; }
    void setCanvas(CanvasLink* canvas) { canvas_ = canvas; }
    CanvasLink* getCanvas() const { return canvas_; }
    PatchDocument* getDocument() const { return document_.get(); }
    CommandProcessor* getCommandProcessor() const { return commands_; }
    GuiIdleList* getGuiIdleList() const { return guiIdleList_.get(); }
    NonGuiIdleList* getNonGuiIdleList() const { return nonGuiIdleList_.get(); }
    Clock* getClock() const override { return clock_.get(); }
    FFTSync* getFFTSync() const { return fftSync_.get(); }
    FFTReal* getFFT() const { return fft_.get(); }

    // Flags, any thread
    // The canvas-redraw request: set (release, after the change it
    // announces) from any thread, read by the canvas (acquire). The canvas
    // takes it (exchange) before it draws, so a request posted while a frame
    // is drawn is kept for the next one.
    int32_t getRedrawFlag() const { return redraw_.load(std::memory_order_acquire); }
    void setRedrawFlag(int32_t v) { redraw_.store(v, std::memory_order_release); }
    bool takeRedrawRequest() { return redraw_.exchange(0, std::memory_order_acq_rel) != 0; }
    int32_t getModifiedFlag() const { return modified_.load(std::memory_order_relaxed); }
    void setModifiedFlag(int32_t v) { modified_.store(v, std::memory_order_relaxed); }
    // The processing flag: 1 while a real-time thread runs a block of the
    // graph (stored with release around the block); the canvas reads it
    // (acquire) and skips painting then.
    int32_t getBlockRunning() const { return blockRunning_.load(std::memory_order_acquire); }
    void setBlockRunning(int32_t v) { blockRunning_.store(v, std::memory_order_release); }
    // True while a silent hold on recompiling (holdGraphChanges: a patch
    // closing) has emptied the walks: no block runs until it ends, as none
    // runs while the graph lock is held, for without a walk the block would
    // pull the whole patch, module by module. Set on the GUI thread by the
    // first change held (under the graph lock where the change takes it),
    // before anything is freed; cleared once what remains is compiled.
    // The block drivers read it once they hold the graph lock.
    bool blocksHeld() const
    {
        return blocksHeld_.load(std::memory_order_acquire) || fade_.load(std::memory_order_acquire) == kFadedOut;
    }
    // Held blocks cut the patch's sound off wherever it stands, a click: the
    // patch-wide silence of a patch closing or a DSP or polyphony adapter
    // removed (whose walks cannot be handed on) fades out over one block
    // first. Asks the next block to fade and holds the blocks after it, and
    // waits (GUI thread, never under the graph lock) until a block has
    // faded, at most two periods: with no block running nothing is heard;
    // where a block ran in the last 100 ms the driver is only late (a loaded
    // machine), so the wait goes on up to 250 ms more rather than cut.
    // The blocks stay held until the hold's or the load's end; the first
    // block after fades in.
    void fadeOutBlocks();
    // The driver's side (BlockFrame::run): how the block that ran fades,
    // blockFadedOut once it faded out, blockHeld for each held block.
    // Driving thread; allocates nothing.
    enum class BlockFade { None, Out, In };
    BlockFade takeBlockFade();
    void blockFadedOut();
    void blockHeld()
    {
        heldBefore_ = true;
        noteBlock();
    }
    // Set by the document while it loads a patch (GUI thread, release);
    // read from any thread (acquire): the canvas does not draw meanwhile.
    int32_t getLoading() const { return loading_.load(std::memory_order_acquire); }
    // The end of a load compiles the schedule of the loaded patch.
    void setLoading(int32_t v);

    // The patch's block runner: device callbacks, timers and the offline
    // renderer run each block through it (BlockRunner::runBlock); graph
    // changes keep its schedule current. Null before init.
    BlockRunner* getBlockRunner() const { return runner_.get(); }

    // Modules taken out by a replacement and kept for undo; owned, they
    // follow DSP changes. GUI thread.
    void addReplacedNodlet(Nodlet* module);
    bool removeReplacedNodlet(Nodlet* module);

    // Signed 32-bit integers at the start of an event's text (slot 0, 1 ...).
    static int32_t eventInt(const InstanceEvent& event, int slot);
    static void setEventInt(InstanceEvent& event, int slot, int32_t value);

private:
    bool onGuiThread() const;
    // Carries one event out on the GUI thread; queued says it came through
    // the event pass.
    void carryOut(const InstanceEvent& event, bool queued);
    void carryOutOn(Nodlet* m, const InstanceEvent& event);
    void carryOutDeviceChange(const InstanceEvent& event);
    void startStop(bool play, bool queued);
    void handleCrash();
    bool isPlaying();
    // Stops or starts through the main window's toggle, else the devices.
    void togglePlayback(bool play);
    // The direct children of the root group, then its pin modules.
    void collectRootMembers(std::vector<Nodlet*>& out, bool withPins);
    void applyAudioSettings();
    // Compiles the root group's children into the runner's next schedule;
    // unread (an adapter whose readers are not turned to it yet) is run with
    // what it reads though no end reads it (addUnreadPart).
    void publishSchedule(Nodlet* unread = nullptr);
    static void addUnreadPart(const std::vector<Nodlet*>& members, Nodlet& unread, std::vector<Nodlet*>& part);
    // Orders the listeners a hold's end silences: the modules of the top
    // level before those inside groups and adapters (places: placeInPatch).
    static void topLevelFirst(std::vector<Nodlet*>& listeners,
                              const std::unordered_map<const Nodlet*, Nodlet*>& places);
    // Compiles the walks of every group the schedule runs (GroupWalks.h).
    void publishWalks();
    // What changes left to compile (the schedule, the walks), then lets
    // blocks run again (blocksHeld).
    void publishPending();
    // A change while recompiling is held (holdGraphChanges).
    void heldChange(GroupAccess* group, GroupAccess* root);
    // Turns the hold silent: an empty schedule, blocks held.
    void silenceHeldBlocks();
    // The worker-owned modules among these, at every depth, marked as left
    // by the pool's passes, the passes under way waited out; and, at the
    // end of a silent hold of a patch that stays, its top-level ones handed
    // back before the walks are compiled again (NodletInstanceClose.cpp).
    static void keepOutOfPasses(const std::vector<Nodlet*>& modules);
    void returnHeldToPasses();
    // True while what an edit removes is kept for the hold's end.
    bool keepsRemoved() const;
    // Waits out a block begun before (HandoverMutex::waitOutBlocks): every
    // block after runs the schedule published last.
    void settleBlocks();
    // Whether a block can reach the module (lockGraphStep).
    bool reachedByBlocks(Nodlet& module, Nodlet* root) const;
    // Whether the walk can leave the module as it stands for a step that
    // changes it (lockGraphStep): a module of the patch's top level with
    // sample and event pins only (leftWithItsPins), that only the patch's
    // walk runs (no group, adapter, device, source or clock-ticked module),
    // and that walk one that walks alone (BlockRunner::runsAlone).
    bool fenceable(Nodlet& module, Nodlet* root) const;
    // The same for a module its driver runs, or the clock ticks after the
    // block, the patch's end: one whose driver or ticks leave it while its
    // fence is raised (NodletInstanceEnds.cpp).
    static bool endFenceable(Nodlet& end);
    // The same for a DSP or polyphony adapter of the top level: one whose
    // groups' members only its own walks run, or whose other ways of being
    // run leave them while fenced (NodletInstanceAdapters.cpp).
    static bool adapterFenceable(WrapperNodlet& adapter);
    // Whether only the adapter's own walks and block run its groups'
    // members at any depth, but for the members ticked on the instance's
    // clock whose ticks leave them while fenced, which are added to ticks
    // (their fences stand beside the adapter's: fenceAdapterTicks).
    static bool adapterMembersLeft(WrapperNodlet& adapter, std::vector<Nodlet*>* ticks);
    static bool groupMembersLeft(GroupAccess& group, std::vector<Nodlet*>* ticks);
    // Adds the fences of the adapter's members ticked on the instance's
    // clock to those of a step where the module fenced is an adapter: false
    // when a member cannot be left so.
    static bool fenceAdapterTicks(Nodlet& fenced, HandoverMutex::Fences& fences);
    // Takes the lock for a step fencing the module alone, an adapter with
    // its members' ticks (fenceAdapterTicks); else shutting blocks out.
    // A group fenced as a whole has its members ticked after the block
    // fenced beside it (fenceGroupTicks).
    bool lockFencing(Nodlet& fenced, HandoverMutex& lock);
    // A group an adapter runs (not a member of the level it names as its
    // parent), and the adapter of the top level that runs it (null: none).
    static bool runByAnAdapter(Nodlet& group, Nodlet* root);
    static Nodlet* adapterRunning(Nodlet& group, Nodlet* root);
    // The fence of a step inside a group the adapter runs (fenceFor).
    Nodlet* adapterFenceFor(Nodlet& adapter, Nodlet& module, Nodlet* root, bool held) const;
    // A group or an adapter that the walk can leave as a whole, wherever it
    // stands (lockAdapting).
    bool leftAsAWhole(Nodlet& module) const;
    // Places the groups an adapter runs, and their members, at the module
    // of the top level that holds it (outer; null: the adapter itself, of
    // the top level) (placeInPatch).
    static void placeAdapterGroups(Nodlet& module, std::unordered_map<const Nodlet*, Nodlet*>& places,
                                   std::vector<std::pair<GroupAccess*, Nodlet*>>& pending, Nodlet* outer = nullptr);
    // An adapter inside a group that the walk leaves as a whole: only the
    // group's walk runs it, and only its own walks and block its members
    // (runOnlyByWalks).
    static bool nestedAdapterLeft(Nodlet& module);
    // A worker-owned member of an adapter's group that a step fencing the
    // adapter leaves with it, added to fenced: one its group's walk hands
    // out (NodletInstanceAdapterWorkers.cpp).
    static bool workerLeftWithAdapter(Nodlet& member, std::vector<Nodlet*>* fenced);
    // nestedAdapterLeft for a group whose step raises the fences of ticks:
    // the adapter's members ticked after the block are added to them.
    static bool adapterLeftWithGroup(Nodlet& module, std::vector<Nodlet*>* ticks);
    // The module whose fence a step that changes the given one raises: the
    // module where fenceable; else the group of the patch's top level that
    // holds it, at any depth, or (inside a hold) that it is, where that
    // group is groupFenceable. Null when the walk cannot leave it as it stands.
    Nodlet* fenceFor(Nodlet& module, Nodlet* root, bool held);
    // Whether the step changes a cable between modules of the patch's top
    // level only, which fences a group at either end as a hold's step does
    // (NodletInstanceGroups.cpp).
    static bool cableOfTopLevel(std::initializer_list<Nodlet*> changed, Nodlet* root);
    // A group with spectral pins the walk can leave as it stands as a
    // whole: its frames are in buffers of its own (NodletInstanceGroups.cpp).
    static bool groupLeftWithItsFrames(Nodlet& group);
    // The module of the patch's top level that is, or holds at any depth,
    // the given one (a group's pin stands in its group). Null outside the
    // patch's tree.
    static Nodlet* topLevelHolder(Nodlet& module, Nodlet* root);
    // Whether the walk can leave a group of the patch's top level as a
    // whole: its outputs keep the samples of the block before, and nothing
    // runs its members meanwhile. A group (no adapter) with sample and
    // event pins only that the patch's walk runs alone, and none of whose members at
    // any depth something besides its walk runs (worker-owned, clock-ticked
    // or run-ahead, a device, a clock, FFT-hop or sync listener, an
    // adapter), but a member ticked after the block whose tick leaves it,
    // fenced beside the group (fenceGroupTicks). Kept for the hold
    // (fenceableGroups_).
    bool groupFenceable(Nodlet& group, Nodlet* root);
    // No member at any depth is run by anything but the group's walk;
    // nested groups may hand their sync records on (nestedGroupPassesAside).
    // With ticks, a member ticked after the block that tickLeftWithGroup is
    // added there instead.
    // With items, a worker-owned member its group's walk hands out as an
    // item (no pass of the pool's own runs it) is added there instead.
    static bool runOnlyByWalks(GroupAccess& group, bool aside = false, std::vector<Nodlet*>* ticks = nullptr,
                               std::vector<Nodlet*>* items = nullptr);
    // Whether a step that puts the member on a worker or takes it off one
    // may fence the group of the top level holding it as a whole, the
    // fences it raises added (lockMemberOnWorker).
    bool groupLeftWithItsItems(Nodlet& member, Nodlet* root, HandoverMutex::Fences& fences);
    // A group inside another whose block-start pass, as a sync source,
    // leaves it and its members as they stand beside a step.
    static bool nestedGroupPassesAside(Nodlet& module);
    // No spectral pins: what a fenced module's pins hand out is its samples
    // of the block before, and no events.
    static bool leftWithItsPins(Nodlet& module);
    // A module with spectral pins (and sample or event pins besides) that
    // the walk can leave as it stands: no group, adapter or sync source,
    // and a clock or FFT-hop listener only where its tick stands aside
    // (ClockListener::ticksBesideEdits). Its frames are its own buffers,
    // which the step leaves as they are.
    static bool leftWithItsFrames(Nodlet& module);
    // Spectral pins, and sample or event pins besides.
    static bool pinsOfFrames(Nodlet& module);
    // A plug-in host with spectral pins whose tick and block-start pass
    // stand aside (passesStandAside): the walk leaves it as it stands, its
    // frames in buffers of its own.
    static bool pluginLeftWithItsFrames(Nodlet& module);
    // Whether the walks of a patch with worker items can leave the module
    // as it stands (BlockRunner::runsBesideWorkers): the walk after the
    // items, or the items and the walk before them too.
    bool besideWorkers(Nodlet& module) const;
    // Not a clock or FFT-hop listener, or one whose ticks stand aside from
    // a step that changes it (ClockListener::ticksBesideEdits).
    static bool ticksStandAside(Nodlet& module);
    // A clock listener or sync source whose tick and block-start pass stand
    // aside from a step that changes it (ClockListener::ticksBesideEdits,
    // SyncSource::passesBesideEdits): no group or adapter.
    static bool passesStandAside(Nodlet& module);
    // A plug-in host that passesStandAside and that no clock ticks: in an
    // adapter's group, or a group built aside, only the walks run it.
    static bool tickedByNoClock(Nodlet& module);
    // A module that runs its block at the block start (a file player,
    // markRunsAhead) whose pre-clock tick leaves it while it is fenced.
    static bool aheadStandsAside(Nodlet& module);
    // Whether a reader of a plug-in whose pins a step of a hold rebuilds
    // reads nothing of it while it is fenced (lockPinRebuild).
    bool readsBesideRebuild(Nodlet* reader, Nodlet* root);
    // Adds the module's fence to those raised so far, once.
    static bool addFence(Nodlet& module, HandoverMutex::Fences& fences);
    // Adds to the fences of a plug-in's held pin rebuild those of the
    // adapters reading it; false when a reader would read what the rebuild
    // frees.
    bool adaptersBesideRebuild(const std::vector<Nodlet*>& readers, Nodlet* root, HandoverMutex::Fences& fences);
    // The group of the top level, or the adapter of that level, a plug-in's
    // pin rebuild fences for the plug-in inside it; null: none
    // (lockPinRebuild).
    Nodlet* groupForRebuild(Nodlet& module, Nodlet* root);
    // Whether a step of a hold that rebuilds a switched-off group's own pins
    // may fence the group alone (lockPinRebuild).
    bool groupPinsFenceable(Nodlet& group, Nodlet* root);
    // Adds the fences of the changed clock listeners that a group's fence
    // stands for.
    bool fenceOwnTicks(std::initializer_list<Nodlet*> changed, Nodlet* root, HandoverMutex::Fences& fences);
    // Adds the fences of the members ticked after the block, at any depth,
    // of a group of the top level that a step fences as a whole
    // (NodletInstanceGroupTicks.cpp); nothing for another module.
    void fenceGroupTicks(Nodlet& fenced, HandoverMutex::Fences& fences);
    // Keeps groupFenceable's answer for the group, with the fences of the
    // ticked members it found where it is fenceable.
    void keepFenceable(Nodlet& group, bool fenceable, const std::vector<Nodlet*>& ticks);
    // A member ticked after the block whose tick leaves it while its own
    // fence is raised (ClockListener::ticksBesideEdits): a group holding it
    // is fenced with it (runOnlyByWalks' ticks).
    static bool tickLeftWithGroup(Nodlet& member);
    // Whether a step outside a hold may run beside the blocks, its modules
    // fenced (lockGraphStep).
    bool fencesOutsideHolds() const;
    bool stepsBesideBlocks() const;
    // Marks the module and what feeds it as feeding what blocks reach.
    static void markFeedsBlocks(Nodlet& module);
    // The inputs of unlinkedListeners_ without a cable read silence again,
    // each listener in a step of its own under the graph lock: fenced where
    // the listener, or the group of the top level that holds it, can be
    // fenced (lockSilencingStep), else shutting blocks out.
    void silenceUnlinkedInputs();
    // Each module of the patch, and the one a step that changes it fences:
    // itself at the top level, else the group of the top level holding it.
    void placeInPatch(std::unordered_map<const Nodlet*, Nodlet*>& places);
    bool lockSilencingStep(Nodlet& listener, Nodlet* place, HandoverMutex& lock);
    bool pinRebuildFenceable(Nodlet& module, Nodlet* root) const;
    // Every module changed lies in a group built aside (NodletRunState::
    // builtAside) whose members at any depth only walks run: a step over
    // them runs beside the blocks (lockGraphStep).
    static bool builtAside(std::initializer_list<Nodlet*> changed);
    // Frees what held edits kept, once no block runs the walks that may
    // name them (settle: waits out a block begun before the call).
    void freeRetired(bool settle);
    // The steps of resetStaticDSP (NodletInstanceDSP.cpp), in their order.
    struct DSPReset;
    // True for the older method: save the patch and load it again.
    bool resetKeepsFile(bool stopAudio);
    // True when processing ran and was stopped.
    bool stopForReset(bool stopAudio);
    void saveForReset(DSPReset& reset);
    void tellModulesBeforeReset();
    // Installs the new record and hands back the old one, kept alive until
    // the modules hold the new one.
    std::unique_ptr<DSPInfo> installDSPInfo(int sampleRate, int blockSize, int fftSize, int fftOverlap,
                                            int fftHigherPrecision);
    void rebuildFFT();
    void bringModulesOver(DSPReset& reset);
    void dropResetFile(const DSPReset& reset);

    InstanceServices services_;
    CommandProcessor* commands_ = nullptr;  // owned by the document
    MainWindowLink* mainWindow_ = nullptr;
    CanvasLink* canvas_ = nullptr;
    std::unique_ptr<PatchDocument> document_;
    std::atomic<int32_t> redraw_{0};
    std::atomic<int32_t> modified_{0};
    std::atomic<int32_t> blockRunning_{0};
    std::unique_ptr<FFTSync> fftSync_;
    std::unique_ptr<FFTReal> fft_;
    std::unique_ptr<GuiIdleList> guiIdleList_;
    std::unique_ptr<NonGuiIdleList> nonGuiIdleList_;
    std::unique_ptr<SyncSourceManager> syncSources_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<DSPInfo> dspInfo_;
    std::atomic<bool> offline_{false};
    bool inOnIdle_ = false;
    std::deque<InstanceEvent> workQueue_;
    InstanceEventQueue posted_;
    std::unique_ptr<HandoverMutex> graphLock_;
    std::atomic<int32_t> loading_{0};
    std::thread::id guiThread_{};
    std::vector<Nodlet*> replaced_;
    std::unique_ptr<BlockRunner> runner_;
    // A graph change seen while loading or off the GUI thread.
    std::atomic<bool> schedulePending_{false};
    // A graph change since the groups' walks were last compiled.
    std::atomic<bool> walksPending_{false};
    // GUI thread: the depth of the holds on recompiling, whether a held
    // change emptied the schedule, and the groups whose walks it emptied.
    int holds_ = 0;
    bool heldScheduleEmptied_ = false;
    std::atomic<bool> blocksHeld_{false};
    // fadeOutBlocks: none asked, the next block fades out, blocks held.
    static constexpr int kNoFade = 0, kFadeAsked = 1, kFadedOut = 2;
    std::atomic<int> fade_{kNoFade};
    // The driver's: the block before was held.
    bool heldBefore_ = false;
    // When a driver last ran or held a block (steady clock, nanoseconds):
    // fadeOutBlocks tells a late driver from none.
    std::atomic<int64_t> lastBlockNanos_{0};
    void noteBlock()
    {
        lastBlockNanos_.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }
    std::unordered_set<const GroupAccess*> heldWalksEmptied_;
    // GUI thread: groupFenceable's answers in the hold under way, forgotten
    // at its ends and whenever a group's members change what runs them
    // (membersChanged, a module joining or leaving a clock's lists), with
    // the fences of the members ticked after the block a fenced group
    // raises beside its own (fenceGroupTicks).
    struct FenceableGroup {
        bool fenceable = false;
        std::vector<HandoverMutex::Fence*> ticks;
    };
    std::unordered_map<const Nodlet*, FenceableGroup> fenceableGroups_;
    // A silent hold has waited out the block begun before it.
    bool silenceSettled_ = false;
    // A silent hold of a patch that stays kept its modules out of the
    // pool's passes (returnHeldToPasses).
    bool heldOutOfPasses_ = false;
    // What held edits removed, kept until the walks no longer name it.
    std::vector<Nodlet*> retired_;
    // Filled under the graph lock, into room made before it
    // (makeRoomForRemovedCable): an allocation may first sort every block
    // freed so far, for as long as a block period.
    std::vector<InputConnection*> retiredCables_;
    // A spectral cable that a step outside a hold took away beside the
    // blocks: a block begun before the step published its walk may read it
    // still (its frames are read through the cable). Kept until the next
    // step, which frees it once those blocks are over (freeFencedCables).
    bool keepFencedCable(InputConnection* cable);
    void freeFencedCables();
    std::vector<InputConnection*> fencedCables_;
    // Modules that lost cables while the walks before the hold ran on (once
    // a cable): those walks may have pointed the inputs at the producers
    // since.
    std::vector<Nodlet*> unlinkedListeners_;
    // freeRetired runs: what it frees is named by no walk.
    bool flushing_ = false;
    // GUI thread: the patch's schedules published so far, and the first of
    // them a block may still run (every one since the last settleBlocks).
    uint64_t walkGeneration_ = 0;
    uint64_t settledGeneration_ = 0;
    // The FFT-hop listeners registered through this context: a DSP change
    // hands them to the new synchronizer.
    std::vector<FFTSyncListener*> fftListeners_;
};

} // namespace tarvik
