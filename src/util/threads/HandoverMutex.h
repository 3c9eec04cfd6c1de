#pragma once
#include "util/threads/MutexOLD.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvik {

// The graph lock of a patch: the mutex that the GUI thread's edits take and
// the gate through which a block driver enters its blocks.
//
// How a block and an edit meet. An edit changes the graph in steps; each
// step takes the mutex in one of two ways:
// - lock(): the step may change what a block reads. It waits until the
//   block in progress, if any, has left, and no block enters until unlock().
// - lockBeside(): the step changes only what no block can reach (modules
//   that no walk a block may run names, nor any walk reaches; the caller
//   decides, NodletContext::lockGraphStep). Blocks go on beside it, so a
//   holder that is descheduled in the middle of such a step (a loaded
//   machine) costs no block anything.
//   So do the steps that build a polyphony adapter's voices aside
//   (NodletInstance::builtAside).
// - lockFenced(): the step changes modules that blocks play, and nothing
//   else a block reads (a module of the patch's top level, or a group of
//   that level standing for every member it holds at any depth and for its
//   own pins: the caller decides,
//   NodletInstance::fenceFor). Their fences are raised (each module's own
//   flag), the blocks that may have begun without seeing them are waited
//   out, and from then on blocks go on beside the step, the walk leaving
//   the fenced modules (and what reads them) as they stand (BlockSchedule's
//   fenced walk) until unlock() lowers the fences. A block sees the
//   fences as they stood when it entered, to its end: one raised after it
//   began, or lowered before it ends, counts from the next block on (Fence;
//   the workers serving a block ask with its view, ViewScope). A fenced module's own
//   clock ticks leave it as they find it too (a spectral module's frames).
//   A cable of the top level into or out of such a group fences the group
//   and the module at its other end; a group with spectral pins is fenced
//   as a whole too, its frames in buffers of its own
//   (NodletInstance::cableOfTopLevel, groupLeftWithItsFrames).
//   Beside DSP worker items, a module that no item runs or pulls is
//   fenced: the walk after the items alone reaches it.
//   Where the items leave what is fenced (BlockSchedule::itemsLeaveFenced),
//   any module of the walk is, an item or node too: the items, the nodes
//   and the walk before them leave it and what reads it as they stand, an
//   item with the sources it runs first, an item gathered through the
//   pull while anything it may pull, itself included, is fenced
//   (BlockSchedule::leavesPulledItem). The walk published last tells, taken over or
//   not: the blocks that see the fences take it over at their start
//   (BlockRunner::runsBesideWorkers). Never while the pool
//   runs passes of its own, which pull as they go; the walk hands out
//   every worker-owned module of its level, and a group's walk hands
//   out its worker-owned members that nothing in the group reads too
//   (BlockSchedule::groupWalkPart), so no pass pulls a group's pin.
//   A module of the top level put on a worker or taken off one is fenced
//   so too, the walk that hands it out (or not) published in the step; the
//   worker's passes read a list published whole and leave a fenced module
//   (assignToWorker, DSPWorkerThread::publishModules).
//   A member of a group of the top level (at any depth) put on a worker or
//   taken off one fences the group as a whole, the member and the group's
//   other worker items beside it, so that no pass runs them while the
//   group's walks are compiled again in the step (NodletInstance::
//   lockMemberOnWorker); a walk whose items are all its groups' members
//   leaves what is fenced too (BlockSchedule::compiledBesideWorkers).
//   A group's walk emptied (an edit's step under the whole lock, a patch
//   closing) keeps its worker-owned members out of the passes
//   (clearGroupWalk): a pass another patch wakes runs none of them.
//   A patch held silent (an adapter deleted with its groups) keeps every
//   worker-owned module of it out of the passes until its walks are
//   compiled again (NodletInstance::keepOutOfPasses).
//   Only what the changed modules play misses the blocks the step lasts;
//   the rest of the patch plays on, however long the holder is descheduled.
//   An end its driver runs (an audio device) is fenced so too: the driver
//   neither feeds nor runs it while the fence stands (endLeftForStep), so a
//   cable into or out of it costs that end alone the blocks the step lasts.
//   So are a MIDI port, whose clock ticks leave it while fenced, the
//   slave device, whose block path does, and the audio file recorder, whose
//   tick records silence meanwhile (NodletInstance::endFenceable).
//   So are the modules ticked after the block whose tick leaves them while
//   fenced: the value displays, the audio statistics, the parameter
//   modulators and the MIDI-to-parameter converters, which hold what they
//   last showed or set.
//   Inside a group fenced as a whole each such member, at any depth (a
//   recorder and a plug-in on the post-clock list too), has its own fence
//   raised beside the group's, its tick left so (NodletInstance::
//   fenceGroupTicks); a step raises as many fences as it needs (Fences).
//   So are the trigger, ticked before the block, whose press waits for the
//   first block after the step, the dummies, the key sender, which lets go
//   of a key held down, the note-on value list and the event monitors.
//   So are the MIDI file recorder (its take's time counts the left blocks,
//   the notes it holds ended there), the OSC senders (nothing sent), the
//   transports made of MIDI clock or of inputs (they run on at their tempo;
//   their pass reads only their own record), and a streamed file player,
//   which the walk runs ahead and whose pre-clock tick leaves it too
//   (NodletInstance::aheadStandsAside): it stands still at its position.
//   A plug-in's rebuild of its pins fences the plug-in alone, switched off
//   and without cables (NodletInstance::lockPinRebuild); inside a group of
//   the top level that the walk can leave as a whole it fences the group,
//   and in an edit an end its driver runs that reads the plug-in gathers
//   silence for it meanwhile (readsBesideRebuild); so does a held
//   rebuild of a top-level group's own pins the group, its old pin modules
//   freed at the hold's end (NodletInstance::groupPinsFenceable).
//   A group of the top level fenced as a whole is left with the groups
//   inside it that follow a sync source: the blocks' sync pass only hands
//   their members the record they follow
//   (NodletInstance::nestedGroupPassesAside).
//   A DSP or polyphony adapter is fenced as one module, its groups with it,
//   where only its own walks run their members (adapterFenceable); so is
//   the group a command puts inside an adapter or takes back out of one,
//   while its settings are reset (NodletInstance::lockAdapting), and a
//   step inside one of its groups fences the adapter (adapterFenceFor).
//   Its members the instance's clock ticks are fenced beside it where
//   their ticks leave them while fenced (fenceAdapterTicks); an adapter
//   inside a group of the top level is left with the group, which such a
//   step fences (nestedAdapterLeft), its members ticked after the block
//   (a voice's copy of a plug-in) fenced beside the group's
//   (adapterLeftWithGroup); a plug-in no clock ticks needs no fence in
//   an adapter's group (tickedByNoClock). The polyphony adapter's voices are
//   taken out of it fenced, and the emptied adapter keeps its outputs.
//   A member of its groups on a DSP worker, an item of its group's walk,
//   is fenced beside it (in a plug-in's rebuild inside them too: lockPinRebuild):
//   no item runs it while the adapter runs no block, and the pool's passes
//   leave it while the step compiles the group's walk again (workerLeftWithAdapter).
//   A polyphony adapter made of a group is run by walks published within
//   the hold before the group's readers are turned to it
//   (NodletInstance::publishHeldChanges).
//   A DSP adapter made of a group takes the group over in one step that
//   fences the group, the adapter and the group's readers, and publishes
//   the walks before it ends (NodletInstance::lockAdopting).
//   A cable into or out of a plug-in that hosts a transport (a clock
//   listener and sync source) fences it too, its relink's included: its
//   tick leaves it while fenced and its block-start pass reads nothing the
//   step changes (NodletInstance::passesStandAside). So does one of the
//   own SDK's (NodletPlug), and either kind on the post-clock list is
//   fenced as an end its tick runs. So is an own-SDK plug-in with
//   spectral pins, its frames in buffers of its own
//   (NodletInstance::pluginLeftWithItsFrames).
//   A plug-in's rebuild read by an adapter fences the adapter beside it
//   (adaptersBesideRebuild); inside an adapter's group it fences the
//   adapter, a plug-in no clock ticks counting as run by the walks alone
//   (NodletInstance::tickedByNoClock).
// A driver enters each block with enterBlock and leaves it with leaveBlock:
// it takes the mutex when it is free (Locked), else runs beside a step that
// allows it (Beside), else asks for the mutex (Asking) while it tries for up
// to the time it allows, and only on a machine where the holder can run
// meanwhile (more than one usable core): on one core the spin would take
// the core from the holder it waits for. Busy when the time runs out, or
// when another driver is inside a block of the same patch. Entering never
// blocks, never allocates and takes no lock that a holder could keep.
// waitOutBlocks (the GUI thread, before freeing what an edit removed) waits
// for every block that entered before it to leave.
// It waits, too, for the worker items those blocks left running past their
// deadlines, as lock() does before a step under the whole lock begins
// (waitAlsoFor, BlockBarrier::waitOutRuns): an item its block stopped
// waiting for before it began does not begin, so no late item runs inside
// a step.
//
// The mutex is one atomic word (who holds it, and how), not the base's
// POSIX mutex: a block that finds it taken knows at once whether it may run
// beside the step. Holders that wait for it, or for a block beside a step
// to leave, poll (yielding, then sleeping 20 us at a time).
//
// While a thread asks (Asking), lock() stands back until the asker has
// taken the mutex or given up, so a holder that takes the mutex step after
// step hands it over at the end of the step under way instead of winning
// every race against the asker's tries.
//
// Any thread may call lock, lockBeside, unlock and waitOutBlocks; Asking is
// used on the thread that built it, which never calls lock() meanwhile;
// enterBlock and leaveBlock on the block drivers' threads.
class HandoverMutex : public MutexOLD {
public:
    using MutexOLD::MutexOLD;

    // Waits while a thread asks, then until the calling thread holds the
    // mutex and no block runs beside a step. Never fails.
    bool lock() override;
    // Takes the mutex for a step that blocks may run beside (see above).
    // Never fails.
    virtual bool lockBeside();
    // Takes the mutex for a step that changes the modules whose fences are
    // given (any number; see above): returns once no block that could miss
    // the raised fences still runs. Never fails; sleeps.
    class Fence;
    virtual bool lockFenced(Fence* const* fences, size_t count);

    // One module's fence (NodletRunState::fenced), in one word: the epoch at
    // which a step raised it and the one at which it lowered it (0: not
    // yet). Every raise and lowering in the process takes the next epoch; a
    // block sees the epoch of its entry (its view, see below), so a fence
    // stands for it when raised at or before its view and not lowered by
    // then: a fence raised after a block began, or lowered before it ends,
    // changes nothing for that block. Epochs are 32 bits: 2^32 raises and
    // lowerings (years of edits) before they wrap.
    class Fence {
    public:
        // Whether the fence stands for the calling thread's block (outside
        // a block: whether it is raised now). Any thread; allocates nothing.
        bool raised() const { return standsIn(view_); }
        bool raisedNow() const { return standsIn(kNow); }
        bool standsIn(uint32_t view) const
        {
            const uint64_t word = word_.load(std::memory_order_acquire);
            const uint32_t up = static_cast<uint32_t>(word >> 32);
            const uint32_t down = static_cast<uint32_t>(word);
            return up != 0 && up <= view && (down == 0 || view < down);
        }

    private:
        friend class HandoverMutex;
        std::atomic<uint64_t> word_{0};
    };
    // The view of the calling thread's block: the epoch at its entry, or
    // kNow outside any block. A block driver's from enterBlock to
    // leaveBlock; a worker running a block's items or a pass takes the
    // view of the block it serves (ViewScope).
    static constexpr uint32_t kNow = UINT32_MAX;
    static uint32_t blockView() { return view_; }
    // Sets the calling thread's view for the scope's life. Allocates nothing.
    class ViewScope {
    public:
        explicit ViewScope(uint32_t view) : outer_(view_) { view_ = view; }
        ~ViewScope() { view_ = outer_; }
        ViewScope(const ViewScope&) = delete;
        ViewScope& operator=(const ViewScope&) = delete;

    private:
        uint32_t outer_;
    };

    // The fences one step raises, gathered by the thread that takes the
    // mutex for it before it does (lockFenced copies them): each once, as
    // many as the step changes. Never seen by a block driver, which reads
    // only the modules' own flags.
    class Fences {
    public:
        // Adds the fence unless it is there already (null: nothing).
        void add(Fence* fence);
        bool holds(const Fence* fence) const;
        Fence* const* data() const { return fences_.data(); }
        size_t size() const { return fences_.size(); }
        bool empty() const { return fences_.empty(); }

    private:
        std::vector<Fence*> fences_;
    };
    bool lockFenced(const Fences& fences) { return lockFenced(fences.data(), fences.size()); }
    // True while a fence anywhere in the process may stand for the calling
    // thread's block (a step holds modules fenced, or lowered fences after
    // the block began): a walk then asks each module's fence. Any thread;
    // allocates nothing.
    static bool fencesRaised()
    {
        return raised_.load(std::memory_order_seq_cst) != 0 || view_ < lowered_.load(std::memory_order_seq_cst);
    }
    // Takes the mutex when it is free and no block runs beside a step.
    bool tryLock() override;
    // Releases the mutex, however it was taken (lowering the fences of a
    // fenced step first).
    bool unlock() override;
    // True while a thread asks for the mutex.
    bool asked() const { return askers_.load(std::memory_order_acquire) > 0; }

    enum class Entry { Locked, Beside, Busy };
    // A block driver's entry into one block: spinNanos is the longest it
    // tries while a step holds the mutex (see above). Allocates nothing.
    Entry enterBlock(uint64_t spinNanos);
    // Leaves the block entered (Locked or Beside).
    void leaveBlock(Entry entry);
    // Returns once every block entered before the call has left, and what
    // they left running (waitAlsoFor). Sleeps: never on a block driver's
    // thread.
    void waitOutBlocks();
    // What a step waits for once the blocks are out, and before a step under
    // the whole lock begins: work a block handed out that may go on after
    // the block has left (worker items past its deadline). Set once, before
    // any step.
    static void waitAlsoFor(void (*waitOut)()) { lateWork_.store(waitOut, std::memory_order_release); }

    // Asks for the mutex for the scope's life: the asker's tries meanwhile
    // win over lock(). Allocates nothing.
    class Asking {
    public:
        explicit Asking(HandoverMutex& mutex) : mutex_(mutex) { mutex_.askers_.fetch_add(1, std::memory_order_acq_rel); }
        ~Asking() { mutex_.askers_.fetch_sub(1, std::memory_order_acq_rel); }
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        HandoverMutex& mutex_;
    };

private:
    // Who holds the mutex. One word, so a block that finds it taken sees at
    // once how: a step open to blocks is open from the moment it is taken
    // to the moment it is released.
    enum State : int { Free, Held, HeldBeside };
    bool take(State how);
    // One try of a block driver: the mutex, or a step open to blocks.
    Entry tryEnter();

    std::atomic<int> state_{Free};
    std::atomic<int> askers_{0};
    // A driver is inside a block (one at a time).
    std::atomic<bool> driving_{false};
    // Odd while a driver is inside a block: each entry and leaving counts.
    std::atomic<uint64_t> blocks_{0};
    // A block runs (or is about to) beside a step.
    std::atomic<bool> inBeside_{false};
    // The fences the holder raised (lockFenced), lowered by unlock(): the
    // holder's alone, filled once it holds the mutex.
    std::vector<Fence*> fences_;
    // Whether a block inside may have begun before a lowering of one of the
    // fences: its view would change if the fence rose again meanwhile.
    bool blockSawLowered(Fence* const* fences, size_t count) const;
    // Gives the fences the next epoch: raised, or lowered.
    static void mark(const std::vector<Fence*>& fences, bool raise);
    // The view of the block inside (or of the last one): written by the
    // driver at each entry, read by a holder.
    std::atomic<uint32_t> lastView_{0};
    // The view of the driver's thread before its block (a block of another
    // patch it runs this one inside), restored by leaveBlock.
    uint32_t outerView_ = kNow;
    // Fenced steps held in the process.
    static std::atomic<uint32_t> raised_;
    // The epoch published last (a raise or a lowering) and the last
    // lowering's.
    static std::atomic<uint32_t> epoch_;
    static std::atomic<uint32_t> lowered_;
    static std::atomic<void (*)()> lateWork_;
    static void waitOutLateWork();
    static inline thread_local uint32_t view_ = kNow;
};

} // namespace tarvik
