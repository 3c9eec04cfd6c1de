#pragma once
#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"
#include "model/module/NodletRun.h"
#include "util/threads/HandoverMutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace tarvik {

class Condition;
class GroupAccess;
class MemberWalk;
struct NodletRunState;

// An event cable as the block walk reads it, taken from the cable and its
// pins when the schedule is built: a MIDI or discrete read then touches the
// producer's and the listener's lanes only, not the cable record, the pins
// or the run state's scratch lists. Spectral cables go through the cable
// record (their sums count on the pin).
struct ScheduledEventCable {
    InputConnection* cable;
    NodletRunState* producer;
    int32_t type;
    int32_t output;    // the producer's output, by index in type
    uint32_t input;    // the listener's input, by index in type
    bool workerOwned;  // read only once done for the stamp
};

// Where a module's event lane arrays lie (the walk asks for them ahead):
// the inputs' first, then the outputs' when on another line.
struct EventLaneLines {
    const void* first = nullptr;
    const void* second = nullptr;
};

// The engine's per-block state of one module and the pull evaluation that
// runs on it: the once-per-stamp claim, typed and combined reads, cable
// summing and merging, worker-owned producers, processing modes with fades,
// meters and step-by-step evaluation.
//
// A module is claimed for a block by one atomic step (busy 0 -> 1 while its
// lastStamp differs from the stamp), so two threads that reach it in one
// block never both evaluate it. A thread that meets a module busy on another
// thread waits for it in 5 us timed waits, at most one block's duration (a
// second offline), and then hands out silence instead of buffers that may
// still be written; a module busy on the calling thread (a cycle) hands out
// its previous block. An exception thrown while evaluating releases the
// claims of the modules it unwinds through (their lastStamp stays, so the
// next block evaluates them again) and goes on to the driver
// (engine/workers/ThreadEdge.h). Nothing here allocates once event vectors
// have grown to the patch's traffic, locks, or logs.
//
// Threads: evaluation on processing threads and DSP workers; mode requests
// and worker assignment on the GUI thread (as Nodlet's forwarders say).
struct alignas(64) NodletRunState final : NodletRun {
    NODLET_IN_MODULE_HEAP

    explicit NodletRunState(Nodlet& owner);
    ~NodletRunState() override;

    // The run state of a module (always a NodletRunState).
    static NodletRunState& of(Nodlet& module) { return static_cast<NodletRunState&>(module.run()); }
    // The run state that keeps a group's walks: its output pin module's, or
    // the group's own when it has none (the schedule that runs the group
    // runs it).
    static NodletRunState& walkHolder(GroupAccess& group);
    // An end ticked after the block that its group's walk did not gather
    // for: its group's ends walk runs, once a stamp (GroupWalks.h says
    // how). Driving thread.
    static void gatherForEnd(Nodlet& end, uint64_t stamp);

    void evaluateForStamp(uint64_t stamp) override;
    // The same, with first(arg, stamp) run once the module is claimed and
    // before it gathers its inputs: work that must happen in the module's
    // block and on the thread that runs it (its members' sync sources).
    // Nothing runs when another thread still evaluates the module.
    using Prelude = void (*)(const void* arg, uint64_t stamp);
    void evaluateWithPrelude(uint64_t stamp, Prelude first, const void* arg);
    void getSampleOutput(const PinInfo& pin, uint64_t stamp, Sample*& out) override;
    void evaluate(const PinInfo& pin, uint64_t stamp, Sample*& sample,
                  std::vector<MIDIEvent>& midi, float** magnitude, float** frequency) override;
    void gatherInputs(uint64_t stamp, bool resetFirst) override;
    void gatherInputsCombined(uint64_t stamp) override;
    void evaluateSample(const PinInfo& pin, uint64_t stamp, Sample& value,
                        std::vector<MIDIEvent>& midi
#ifdef NODLET_DISCRETE
                        , std::vector<DiscreteEvent>& discrete
#endif
                        ) override;
    void fadeOutputs(int32_t type, bool fadeIn) override;
    void addFadedBypass(int32_t type, bool fadeIn) override;
    // Release: the block start that sees the count sees the mode stored
    // before it.
    void modeRequested() override { modeRequests.fetch_add(kModeRequest, std::memory_order_release); }
    // A settle is a request that also counts in the low bits: the block
    // start tells it from the count alone, without writing the count.
    void settleMode() override { modeRequests.fetch_add(kModeRequest + 1, std::memory_order_release); }
    int32_t appliedMode() const override { return blockMode; }
    void resizeMeters(size_t inputs, size_t outputs) override;
    const PinMeter& inputMeter(size_t i) const override { return sampleInMeters[i]; }
    const PinMeter& outputMeter(size_t i) const override { return sampleOutMeters[i]; }
    PinMeter* meterToRead(bool input, size_t i) override
    {
        auto& meters = input ? sampleInMeters : sampleOutMeters;
        return i < meters.size() ? &meters[i] : nullptr;
    }
    MIDIActivityFlags* midiActivity(bool input, size_t i) override
    {
        auto& flags = input ? module.midiPorts().extra().inActivity : module.midiPorts().extra().outActivity;
        return i < flags.size() ? &flags[i] : nullptr;
    }
    void setThreaded(bool threaded) override;
    bool isWorkerOwned() const override { return workerOwned; }
    int32_t workerIndex() const override { return workerIndexValue; }
    void setWorkerIndex(int32_t index) override { workerIndexValue = index; }

    // Typed reads of one output pin: evaluate when due, then hand out.
    void getMIDIOutput(const PinInfo& pin, uint64_t stamp, std::vector<MIDIEvent>& out);
    void getMagnitudeOutput(const PinInfo& pin, uint64_t stamp, float** frames);
    void getFrequencyOutput(const PinInfo& pin, uint64_t stamp, float** frames);
#ifdef NODLET_DISCRETE
    void getDiscreteOutput(const PinInfo& pin, uint64_t stamp, std::vector<DiscreteEvent>& out);
#endif
    // Reads of a worker-owned producer: never evaluate; wait until its
    // worker has finished the stamp (unless called on that worker), then
    // hand out as the plain reads do (silence after the time limit).
    void waitSampleOutput(const PinInfo& pin, uint64_t stamp, Sample*& out);
    void waitMIDIOutput(const PinInfo& pin, uint64_t stamp, std::vector<MIDIEvent>& out);
    void waitMagnitudeOutput(const PinInfo& pin, uint64_t stamp, float** frames);
    void waitFrequencyOutput(const PinInfo& pin, uint64_t stamp, float** frames);
#ifdef NODLET_DISCRETE
    void waitDiscreteOutput(const PinInfo& pin, uint64_t stamp, std::vector<DiscreteEvent>& out);
#endif
    void waitOutputsCombined(const PinInfo& pin, uint64_t stamp, Sample*& sample,
                             std::vector<MIDIEvent>& midi, float** magnitude, float** frequency);

    // The compiled schedule's steps (BlockSchedule)
    // They read the module's fields of the block (one cache line, Nodlet.h).
    // What a reader of sample output j gets (a disabled module hands out its
    // first output; null when there is nothing to hand out).
    static Sample* scheduledOutput(const Nodlet& m, uint32_t j)
    {
        const LaneArray<Sample*>& out = m.samplePorts().outputs();
        // One bounds test for both cases (a select, not a branch).
        const size_t k = m.enabledForBlocks() ? j : 0;
        return k < out.size() ? out[k] : nullptr;
    }
    Sample* scheduledOutput(uint32_t j) const { return scheduledOutput(module, j); }
    static bool scheduledEnabled(const Nodlet& m) { return m.enabledForBlocks(); }
    // The line of the module's fields the walk reads every block.
    static const void* hotLine(const Nodlet& m) { return &m.dspInfo; }
    static LaneArray<Sample*>& outputs(Nodlet& m) { return m.samplePorts().outputs(); }
    // Where the module's sample output lane array lies (process() reads it):
    // the walk keeps it to ask for it ahead.
    static const void* outputLanes(const Nodlet& m) { return m.samplePorts().outputs().data(); }
    // Where the event lane arrays the walk empties and fills lie: the
    // inputs' first, then the outputs' when on another line (none for the
    // sets the module lacks), for the walk to ask for them ahead.
    static EventLaneLines eventLaneLines(Nodlet& m);
    static bool writesWholeBlocks(const Nodlet& m) { return m.internal_->writesWholeBlocks; }
    static bool pulledByDriver(const Nodlet& m) { return m.internal_->pulledByDriver; }
    // Ticked after the block on the instance's clock, where it gathers its
    // inputs (monitors, parameter and clock-ticked modules): read by no
    // module, it is an end whose inputs the walk gathers, as for a module
    // its driver runs.
    static bool ticksAfterBlock(const Nodlet& m) { return static_cast<const NodletRunState&>(m.run()).ticksAfter; }
    // Run or gathered for by something other than the walk after it.
    static bool runAfterWalk(const Nodlet& m) { return pulledByDriver(m) || ticksAfterBlock(m); }
    // Gathered for by the walk while enabled, or while disabled a module its
    // driver reads the cables of all the same (readsWhileDisabled).
    static bool walkedFrom(const Nodlet& m)
    {
        return m.enabledForBlocks() || (pulledByDriver(m) && static_cast<const NodletRunState&>(m.run()).readsWhileDisabled);
    }
    static bool hasEventPins(const Nodlet& m) { return m.eventPins; }
    // True when this block takes the plain path: process() and nothing else
    // writes the outputs.
    bool processesPlainly() const { return processesPlainly(module); }
    // The same, given the module (the walk's record holds it: one load less
    // on the way to process()).
    bool processesPlainly(const Nodlet& m) const
    {
        return m.requestedMode.load(std::memory_order_relaxed) == Nodlet::ModeProcess &&
               fromMode == Nodlet::ModeProcess &&
               modeRequests.load(std::memory_order_relaxed) == takenRequests;
    }
    // processesPlainly, once a mode request that leaves the module
    // processing as it was (the settled mode of a module just loaded or
    // built back, a request for the mode it runs in) has been taken: such a
    // block needs no fade, so it runs plainly too, in the blocks the walk
    // lends. A request that starts a fade or changes the mode is left to
    // the processing mode's path (taking it again there changes nothing).
    // Processing thread.
    bool processesPlainlyNow(const Nodlet& m)
    {
        if (processesPlainly(m))
            return true;
        if (m.requestedMode.load(std::memory_order_relaxed) != Nodlet::ModeProcess)
            return false;
        takeModeRequest();
        return processesPlainly(m);
    }
    static Sample*& inputPointer(Nodlet& m, uint32_t i) { return m.samplePorts().in(i); }
    static Sample* inputSumBuffer(const Nodlet& m, uint32_t i) { return m.samplePorts().own(i); }
    // The walk's record of an event cable (ScheduledEventCable, above).
    static ScheduledEventCable scheduledCable(InputConnection& cable);
    // The walk's reading of the module's MIDI, spectral and discrete cables,
    // given in the order the pull evaluation reads them (cable order, cables
    // from worker-owned producers and their readers last): empties the event
    // inputs, appends each cable's events, points or sums the spectral
    // inputs, then sorts the events stably by offset, as the pull
    // evaluation does. Producers are read as they stand (run earlier in the
    // walk, or a feedback edge's previous block) and never evaluated; a
    // worker-owned one not done for the stamp hands out silence.
    void gatherScheduledCables(const ScheduledEventCable* cables, uint32_t count, uint64_t stamp);
    // With the inputs gathered: empties the event outputs the module has,
    // runs the processing mode, meters, and records the stamp. plain:
    // processesPlainly(), read once by the caller for the whole block.
    // Inline: a module without event pins that processes costs a few loads
    // of one cache line and its process() call.
    void runScheduled(uint64_t stamp, bool plain) { runScheduled(module, stamp, plain); }
    // The same, given the module (m is module).
    void runScheduled(Nodlet& m, uint64_t stamp, bool plain)
    {
        m.currentStamp = stamp;
        if (m.eventPins)
            clearEventOutputs();
        if (plain) {
            blockMode = Nodlet::ModeProcess;
            m.process();
        } else {
            applyProcessingMode(false);
        }
        if (m.monitoring)
            updateMeters(true);
        lastStamp.store(stamp, std::memory_order_release);
    }
    // What gatherInputs does once the inputs are gathered: meters, event
    // outputs emptied, inputs sorted. Also a worker item's for an end ticked
    // after the block whose inputs its compiled entry gathered (on its
    // thread, under its claim): once the stamp is recorded, the tick finds
    // the block done and runs nothing.
    void closeGathering(uint64_t stamp)
    {
        module.currentStamp = stamp;
        if (module.monitoring)
            updateMeters(false);
        module.clearTypedBuffers(Nodlet::Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
        module.clearTypedBuffers(Nodlet::Outputs, SignalDiscrete);
#endif
        sortInputEvents(true);
    }
    // Gathers through the pull evaluation and runs, unless done or busy.
    void runPulled(uint64_t stamp);
    // One step of a group's compiled steps (BlockSchedule::stepOrder): as
    // evaluateSample, with the producers read as they stand, never
    // evaluated. Nothing when disabled, done for the stamp or busy.
    void runCompiledStep(uint64_t stamp);
    // The claim of a module the walk runs while workers may pull it: false
    // when done for the stamp or busy.
    bool takeWalkClaim(uint64_t stamp) { return claim(stamp); }
    // The pull evaluation of a module the caller has claimed for the stamp
    // (takeWalkClaim); the claim is released when it ends.
    void runClaimedEvaluation(uint64_t stamp, Prelude first, const void* arg)
    {
        runEvaluation(stamp, false, first, arg);
    }
    // Waits for a worker-owned module busy on another thread to finish the
    // stamp (see awaitStamp): false when silence must be handed out.
    bool waitForStamp(uint64_t stamp) { return awaitStamp(stamp); }
    void releaseWalkClaim()
    {
        ownerThread.store(std::thread::id{}, std::memory_order_relaxed);
        busy.store(0, std::memory_order_release);
    }
    // True when the walk has gathered the module's inputs for the stamp (a
    // module its driver runs): its evaluation and gathering for the stamp
    // then pull nothing, and its driver may read the inputs as they stand.
    static bool inputsGathered(Nodlet& m, uint64_t stamp) { return of(m).gatheredStamp == stamp; }

    Nodlet& module;
    // Written every block by the schedule's walk: with the vtable pointer
    // and the module, one cache line (the struct is aligned to one).
    std::atomic<uint64_t> lastStamp{INT64_MAX};  // release-stored after the outputs
    // Processing thread only: the mode requests are taken at the block
    // start (takeModeRequest), so no other thread writes these.
    int32_t fromMode = Nodlet::ModeProcess;   // the mode a running fade leaves
    int32_t blockMode = Nodlet::ModeProcess;  // the mode applied in the last block
    uint32_t takenRequests = 0;               // modeRequests taken last
    // Mode requests counted by any thread (modeRequested, settleMode), in
    // the line the walk reads anyway: requests in the high half (a settle
    // is one), settles in the low half. Only their change counts, so either
    // half may wrap.
    std::atomic<uint32_t> modeRequests{0};
    static constexpr uint32_t kModeRequest = 1u << 16;
    static constexpr uint32_t kModeSettles = kModeRequest - 1;
    // The stamp the walk gathered the inputs for (a module its driver runs).
    uint64_t gatheredStamp = INT64_MAX;
    // A group's output pin module: the walk of the members that feed it,
    // run by gatherInputs (engine/walk/GroupWalks.h). Made by the walk on the
    // GUI thread, owned.
    std::atomic<MemberWalk*> groupWalk{nullptr};
    // Which event lanes the module has (EventLanes bits), taken whenever its
    // connectors are built or freed (resizeMeters follows both): the walk's
    // clears and reads then leave the port sets of the others unread.
    uint8_t eventLanes = 0;

    // A module a fenced walk leaves as it stands hands out no events, as a
    // disabled one: its readers would take the events of its block before
    // again. Driving thread.
    void leaveWithoutEvents() { clearEventOutputs(); }
    // Raised while a step of an edit changes the module beside the blocks
    // (HandoverMutex::lockFenced): the walk leaves it, and what reads it,
    // as they stand (BlockSchedule's fenced walk). Asked with raised(): for
    // the asking thread's block, as it stood when the block began.
    HandoverMutex::Fence fenced;
    // True while a step holds the module fenced: a tick of its own on the
    // driving thread leaves it as it stands too. Allocates nothing.
    static bool fencedNow(const Nodlet& m)
    {
        return HandoverMutex::fencesRaised() &&
               static_cast<const NodletRunState&>(m.run()).fenced.raised();
    }
    // The driving thread's, in a fenced walk: the stamp of the block that
    // leaves the module as it stands (fenced, or reading a fenced module).
    uint64_t skippedStamp = UINT64_MAX;
    // A module ticked after the block that the block leaves as it stands
    // for a step of an edit: the patch's walk left its entry, or it is
    // fenced and no walk gathered its inputs for the block (a member of a
    // group fenced as a whole, whose walk does not run; its tick would
    // gather them through the group). Driving thread; allocates nothing.
    static bool tickLeft(const Nodlet& m, uint64_t stamp)
    {
        const auto& state = static_cast<const NodletRunState&>(m.run());
        return state.skippedStamp == stamp || (fencedNow(m) && state.gatheredStamp != stamp);
    }
    // Claim.
    std::atomic<int32_t> busy{0};
    std::atomic<std::thread::id> ownerThread{};
    // Worker ownership: set and cleared on the GUI thread in a step that
    // fences the module (WorkerAssignment), read on any thread.
    std::atomic<bool> workerOwned{false};
    // GUI thread: a worker item of the schedule compiled last that holds
    // the module, or one such an item may pull, where those items cannot
    // leave it as it stands (BlockSchedule's markReadByWorkers): a step may
    // not fence it beside worker items.
    bool readByWorkers = false;
    // The module may run its block at the block start (markRunsAhead).
    bool runsAhead = false;
    // On the instance's post-clock list (NodletInstance): ticksAfterBlock.
    bool ticksAfter = false;
    // A module its driver runs whose driver reads its input cables while it
    // is disabled too (the slave device): the walk gathers for it then as
    // well, and runs what it reads. Set before it joins a patch.
    bool readsWhileDisabled = false;
    // A group built aside, outside the patch, that no block reaches until
    // what is built in it is handed over (the polyphony adapter's voices
    // being made): GUI thread (NodletInstance::builtAside).
    bool builtAside = false;
    std::atomic<bool> waitsOnWorker{false};
    // A worker-owned module a compiled walk (the patch's or its group's)
    // hands out as a worker item: the worker pool's passes leave it. Written
    // on the GUI thread under the graph lock (BlockRunner::publish,
    // publishGroup, clearGroupWalk, setThreaded), and set for every one of
    // a patch held silent (NodletInstance::keepOutOfPasses).
    std::atomic<bool> walkedItem{false};
    int32_t workerIndexValue = -1;
    std::vector<InputConnection*> deferredConnections;  // not owned
    // Made when the module first goes to a worker and kept to the end: an
    // item late from a block before the step that took it off may still
    // broadcast it, and a reader may still wait on it.
    std::atomic<Condition*> outputsReady{nullptr};
    // Processing-mode fades.
    uint32_t fadePosition = 0;
    bool muteCleared = false;
    // Meters, written while the module is monitored.
    std::vector<PinMeter> sampleInMeters;
    std::vector<PinMeter> sampleOutMeters;
    // Beside groupWalk, on the same run state: the walk of what the group's
    // ends ticked after the block read, for a block in which the group's
    // walk did not run (engine/walk/GroupWalks.h), and the stamp it last ran for
    // (driving thread). Made by the walk on the GUI thread, owned.
    std::atomic<MemberWalk*> endsWalk{nullptr};
    uint64_t endsWalkStamp = INT64_MAX;
    // The pull's work list runs through the run states of the modules it
    // evaluates: each is claimed by the pulling thread, so it stands on one
    // list at a time and needs no room of its own (gatherConnections). The
    // reader whose read of it began its evaluation (null: the pull's
    // start), and where its own reading stands.
    NodletRunState* pullReader = nullptr;
    uint32_t pullCursor = 0;
    uint8_t pullStage = 0;   // PullStage
    bool pullCombined = false;
    // The walk gathered the inputs for the stamp: nothing to read, sort.
    bool pullGathered = false;
    // The read at the cursor is decided (its producer was put on the list
    // and has run): read it with pullReady.
    bool pullResumed = false;
    bool pullReady = false;
    // GUI thread only (NodletInstance::lockGraphStep): the last of the
    // patch's schedules that named the module (0: none), and whether a
    // cable leads from it to a module the blocks reach.
    bool feedsBlocks = false;
    uint64_t walkedIn = 0;

private:
    enum EventLanes : uint8_t { MIDIIn = 1, MIDIOut = 2, DiscreteIn = 4, DiscreteOut = 8 };
    enum class ReadKind { Plain, Waiting, Combined, CombinedWaiting, Scheduled };
    enum PullStage : uint8_t { PullCables, PullDeferred, PullDone };
    // What a read of this module's outputs finds (readyForRead without the
    // evaluation): ready to hand out, silence to hand out, or claimed by
    // the caller, who must evaluate it first.
    enum class Readiness : uint8_t { Ready, Silent, Claimed };
    Readiness decideRead(uint64_t stamp);
    // Reads every input connection, deferring those of worker-owned
    // producers; then the deferred ones. A producer a read evaluates runs
    // on a work list, not in a nested call (the stack stays flat however
    // long the chain): at the read that reaches it first, gathering its own
    // inputs the same way before it runs.
    void gatherConnections(uint64_t stamp, bool combined);
    // The claimed module's evaluation up to its reading (inputs cleared
    // unless the walk gathered them, its reading begun), and after it (the
    // outputs emptied, inputs sorted, the mode run, meters): runEvaluation's
    // halves, for it and for a producer on the work list.
    void beginEvaluation(uint64_t stamp, bool combined);
    void completeEvaluation();
    void beginReading(bool combined);
    // Runs the work list from this module (its reading begun) until its
    // reading is done: of block evaluations, or (Steps) of steps.
    void pullInputs(uint64_t stamp);
    template <bool Steps>
    void runWorkList(uint64_t stamp);
    // Reads this module's cables from where its reading stands: the
    // producer to evaluate first (claimed for the read at the cursor), or
    // null once every cable is read.
    NodletRunState* readOnUntilClaimed(uint64_t stamp);
    // Decides the read of the cable before it is made when it will ask for
    // the producer's readiness; true when that claimed the producer.
    bool decideCable(const InputConnection& cable, uint64_t stamp, ReadKind kind);
    // The listener has the cable's input, and reads its type in this family.
    bool hasInputFor(const PinInfo& pin, bool combined) const;
    // What the typed and combined reads hand out once readiness is decided
    // (ready: evaluated, done or a cycle; else silence).
    void handOutSample(const PinInfo& pin, Sample*& out, bool ready);
    void handOutMIDI(const PinInfo& pin, std::vector<MIDIEvent>& out, bool ready);
    void handOutFrames(const PinInfo& pin, float** frames, bool magnitude, bool ready);
#ifdef NODLET_DISCRETE
    void handOutDiscrete(const PinInfo& pin, std::vector<DiscreteEvent>& out, bool ready);
#endif
    void handOutCombined(const PinInfo& pin, uint64_t stamp, bool ready, Sample*& sample,
                         std::vector<MIDIEvent>& midi, float** magnitude, float** frequency);
    // The one reader of a cable for the pull evaluation and the walk. The
    // pull half stays while the walk cannot stand in for it, for the
    // reasons PullReason names (engine/walk/PullReason.h): worker items that read
    // a module only the pull runs, the pool's passes over worker items past
    // those a schedule hands out and over worker-owned members of a group
    // that its walk does not reach (with the group input pin's own gathering
    // of the group's inputs, for a member run before its group), and device
    // modules the walk did not gather for. Groups, DSP adapters and
    // voices run their members (worker-owned ones as their walks' worker
    // items) through walks; ends ticked after a block in which their group's
    // walk did not run, through the group's ends walk (endsWalk).
    // ready: the readiness decided for a plain or combined read.
    void readCable(InputConnection& cable, uint64_t stamp, ReadKind kind, bool ready = false);
    // One cable's read, by the type of its pin.
    struct CableRead {
        PinInfo& pin;
        const PinInfo& out;
        NodletRunState& producer;
        size_t i;        // the input's index in its type
        uint64_t stamp;
        ReadKind kind;
        bool several;    // the input sums or merges several cables
        bool combined;
        bool scheduled;
        bool standing;   // scheduled, and the producer hands out its outputs
        bool late;       // standing, and a worker-owned producer not done
        bool ready;      // a plain or combined read: what the producer's readiness was
    };
    void readCombined(const CableRead& r, Sample*& samples);
    void readSampleCable(const CableRead& r);
    void readMIDICable(const CableRead& r);
    void readSpectralCable(const CableRead& r);
#ifdef NODLET_DISCRETE
    void readDiscreteCable(const CableRead& r);
#endif
    // Stable, allocation-free sort of MIDI and discrete inputs by offset.
    void sortInputEvents(bool withDiscrete);
    void clearInputsForBlock(bool withDiscrete);
    void clearEventOutputs();
    // The atomic claim for a stamp; false when done or busy.
    bool claim(uint64_t stamp);
    // Readiness of this module's outputs for a reader at the stamp: true
    // when they may be handed out, false when silence must be handed out.
    bool readyForRead(uint64_t stamp, bool combined);
    bool awaitStamp(uint64_t stamp);
    void runEvaluation(uint64_t stamp, bool combined, Prelude first = nullptr, const void* arg = nullptr);
    // Block start: the mode asked for; a request made since the last block
    // restarts the fade from the mode applied last (or, after loading,
    // applies the mode at once).
    int32_t takeModeRequest();
    void applyProcessingMode(bool combined);
    void advanceFade(int32_t mode);
    void updateMeters(bool outputsToo);
    // One sample in the mode asked for, from the gathered inputs.
    void runStep(const std::vector<Sample>& inStep, std::vector<Sample>& outStep);
    // A step of the module claimed for the stamp: its inputs from its
    // producers (compiled: as they stand; else through their evaluateSample),
    // then runStep; the claim is released when it ends.
    void runClaimedStep(uint64_t stamp, bool compiled);
    // A step's halves: the sums restarted and the stamp taken, its reading
    // begun; its cables read from the cursor on (the producer to step first,
    // claimed for the read at the cursor, or null once all are read;
    // compiled: never one); one cable's value or events taken in.
    void beginStep(uint64_t stamp);
    NodletRunState* readStepsOnUntilClaimed(uint64_t stamp, bool compiled);
    void takeStep(const InputConnection& cable);
    void completeStep();
    // What a reader of the pin takes of the last step: the value of a sample
    // pin (0 from a disabled module with sample outputs), the events of an
    // event pin appended.
    void handOutStep(const PinInfo& pin, Sample& value, std::vector<MIDIEvent>& midi
#ifdef NODLET_DISCRETE
                     , std::vector<DiscreteEvent>& discrete
#endif
    );
    void handOutSilence(const PinInfo& pin, Sample*& sample, float** magnitude, float** frequency);
};

} // namespace tarvik
