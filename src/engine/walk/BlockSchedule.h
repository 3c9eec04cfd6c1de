#pragma once
#include "engine/walk/EntryKind.h"
#include "engine/walk/PullReason.h"
#include "model/module/Sample.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvik {

class DSPInfo;
struct EventLaneLines;
struct InputConnection;
class Nodlet;
struct NodletRunState;
struct ScheduledEventCable;
class SyncSource;

// A compiled block schedule: the modules of a patch in the order the pull
// evaluation would run them, each an entry of one kind (EntryKind.h: how
// the walk runs it), with their sample inputs resolved to the producers'
// buffers (one cable: the producer's buffer pointer; several: the input's
// own sum buffer, copied from the first cable and added from the others in
// the pull evaluation's order) and their MIDI, spectral and discrete cables
// read as the pull evaluation reads them (events appended in the same cable
// order and sorted stably by offset; only modules with event pins have them
// emptied). Walking it gives the same samples, events, fades and cycle
// delays as pulling the patch's ends: a cable back to a module not yet run
// in the block reads that module's previous block.
//
// The outputs of modules that write whole blocks (Nodlet::Declared::writesWholeBlocks)
// and that only later entries of the walk read are pointed, for the
// module's run, at the one sum they feed first (no copy) or at a small pool
// of blocks shared by outputs not in use at once; their outputs no cable
// reads all write into a few sink blocks of the schedule (the n-th unread
// output of a module the n-th sink), so a voice's unused outputs cost no
// memory of their own. A cable added later builds a new schedule, which
// hands the output its block again. The walk puts the module's own
// pointers back before it returns (an exception included).
//
// Worker-owned modules (DSP worker groups) are the schedule's worker items,
// which BlockRunner hands to its helper threads between the walk's Early
// entries and the rest (past kMaxWorkerItems, the driver runs the rest
// itself); a sample cable from one reads its block only once it is done for
// the stamp, silence otherwise. Nodes and items read a cable back (from a
// node or item at or after them in the walk's order) and a module its
// driver runs as they stand, as the walk reads them: the block before.
// A disabled producer, in the list or not, is read as it stands by every
// entry (its first output, no events), as the pull reads it: nothing runs
// it, so it is never waited for. The order and drivenPart take a module's
// own flag, so a group with a disabled member is walked. A group's walk
// runs its members alike, and a group holding, at any depth, a member run
// after the walk is run by the walk of its parent, read or not.
//
// What still falls back to the pull is one PullReason each (pullReason
// tells a module's): ProducerOffList (a cable from an enabled producer off
// a list built by hand: drivenPart keeps every enabled producer),
// PulledUpstream (upstream of worker items, a module that reads such a
// one; while one is left, nodes and items pull a module its driver runs
// too: Plan::pullsUpstream), ItemReadsPulled (kPulledItem), DeviceNotGathered
// (a module its driver runs whose entry is Pulled, or that no schedule
// holds yet) and WorkerPasses (needsWorkerPasses).
//
// Threads: build on the GUI thread (under the graph lock while processing
// runs); run on the one driving thread. A schedule is never changed once
// built: a graph change builds a new one (BlockRunner swaps it in).
class BlockSchedule {
public:
    // The worker items a block hands to the helpers; the driver runs those
    // past this many through their compiled entries, after helping.
    static constexpr uint32_t kMaxWorkerItems = 64;
    // Outputs are lent from this block size up.
    static constexpr uint32_t kLendFromBlock = 32;

    BlockSchedule();
    ~BlockSchedule();
    BlockSchedule(const BlockSchedule&) = delete;
    BlockSchedule& operator=(const BlockSchedule&) = delete;

    // Orders the modules: depth first from the patch's ends (modules no
    // other listed module reads, in list order), then from the modules
    // their drivers run that others read, each module after its producers
    // in cable order; a cable into a module being visited is a feedback
    // edge. Modules none of these reach are not run, as no pull reaches
    // them, but for the enabled worker-owned ones, which the walk runs from
    // themselves as the pool's passes did. Producers outside the list are not run
    // (groups run their children themselves).
    // collector: a module treated as one its driver runs (a group's output
    // pin module in the walk of the group's members: the group reads its
    // gathered inputs after the walk).
    void build(const std::vector<Nodlet*>& modules, Nodlet* collector = nullptr);

    // A worker item as the helpers run it: its run state, the sources
    // whose block routine runs first in it (runItemSources) and its compiled
    // inputs (kPulledItem: gathered by the pull evaluation).
    struct WorkerItem {
        NodletRunState* state;
        const BlockSchedule* schedule;
        uint32_t firstSource;
        uint32_t sourceCount;
        uint32_t entry;
    };
    static constexpr uint32_t kPulledItem = UINT32_MAX;

    // One block for the stamp. Driving thread; allocation-free.
    void run(uint64_t stamp) const;
    // The same in two parts, around the worker items: what they read, then
    // the rest (BlockRunner).
    void runBeforeWorkers(uint64_t stamp) const;
    void runAfterWorkers(uint64_t stamp) const;

    // What a block of a patch runs, as its drivers pull it: the enabled
    // modules a driver pulls itself (Nodlet::Declared::pulledByDriver) or their
    // tick after the block gathers for (NodletRunState::ticksAfterBlock), the
    // groups holding such a module at any depth (their walks gather for it),
    // and the enabled worker-owned ones, with everything upstream of them
    // among the members (a disabled module pulls nothing, except a device
    // whose driver reads its cables anyway: NodletRunState::walkedFrom), in the members'
    // order. With an end (a group's output pin module), the end in place of
    // the worker-owned ones: a group's walk runs what its output pin reads
    // and what its members ticked after the block read. endsOnly: neither
    // (a group's ends walk: what those members read).
    static std::vector<Nodlet*> drivenPart(const std::vector<Nodlet*>& members, Nodlet* end = nullptr,
                                           bool endsOnly = false);
    // What a group's walk runs: drivenPart with the end, and the enabled
    // worker-owned members the end does not read, with what they read. The
    // walk hands those out as its items, their inputs gathered: left to the
    // pool's own passes, a pass would pull the group's input pin, and so run
    // the group and its walk, on a worker beside the driver.
    static std::vector<Nodlet*> groupWalkPart(const std::vector<Nodlet*>& members, Nodlet* end);
    // True when an enabled member of the group (at any depth, worker-owned
    // groups included, though not a worker-owned member itself) is run or
    // gathered for after the walk.
    static bool holdsAfterWalkMember(Nodlet& group);
    // A group run in steps of one sample (a 1-sample DSP adapter's) gathers
    // for its ends ticked after the block at each step's stamp, while their
    // tick comes once after the outer block, with its stamp: marks what the
    // last step gathered as gathered for that stamp (in the walks of nested
    // groups too), so the tick reads it and pulls nothing. Driving thread.
    void gatheredForBlock(uint64_t stamp) const;
    // A group's steps (a step-by-step run, one sample a step): the members
    // that end (its output pin module) reads, in the order a pull from it
    // runs them, the end left out, worker-owned members among them (a step
    // run stays on the thread that runs the group, as the pull runs it). The
    // pin module's step gathering runs them
    // in this order first (runMemberSteps), each reading its producers as
    // they stand: one run earlier in the order gives this step's value, one
    // later (a feedback edge) the previous step's, as the pull gives them.
    void buildSteps(const std::vector<Nodlet*>& members, Nodlet* end);
    const std::vector<NodletRunState*>& stepOrder() const { return stepOrder_; }
    // True when worker-owned modules are left to the worker pool's own
    // passes (PullReason::WorkerPasses): nested in a listed group
    // whose walk does not hand them out (NodletRunState::walkedItem: a walk
    // an edit emptied). Any thread: the marks change on the GUI thread
    // alone.
    bool needsWorkerPasses() const;
    // Why the walk leaves the module's reads to the pull (PullReason::None
    // where it gathers them, or the module is none of the schedule's).
    // GUI thread, for tests and diagnostics.
    PullReason pullReason(const Nodlet& module) const;
    // The kind of the module's entry: its walk entry's, else its item's
    // (Pulled for kPulledItem); none without either. GUI thread, for tests.
    std::optional<EntryKind> entryKind(const Nodlet& module) const;

    // The modules in run order (worker items included, where they fall).
    const std::vector<Nodlet*>& order() const { return order_; }
    uint32_t workerItemCount() const { return static_cast<uint32_t>(workerItems_.size()); }
    NodletRunState* workerItem(uint32_t i) const { return workerItems_[i]; }
    const WorkerItem* workerRun(uint32_t i) const { return &workerRuns_[i]; }
    // The sources item i runs first, in their order.
    std::vector<SyncSource*> itemSources(uint32_t i) const;

    // The driver's source pass for the block of the stamp: true when the
    // source's block routine is left to its worker item in this block (the
    // caller then does not run it). Driving thread, before the items start.
    bool takeSource(SyncSource* source, uint64_t stamp) const;
    // One worker item's block (item a WorkerItem), on the thread the
    // barrier hands it to: unless busy (a worker late from the block before)
    // or done for the stamp (run by a reader), it claims the item, runs its
    // sources, makes sure the worker items it reads are done (running those
    // not yet claimed itself, waiting for those busy elsewhere: silence past
    // the deadline), gathers its inputs as the walk does and runs it.
    // BlockScheduleItems.cpp.
    static void runItem(const void* item, uint64_t stamp);
    // The prelude of a worker item (NodletRunState::Prelude, arg a
    // WorkerItem): the block routines of the sources left to it for the
    // stamp. On the thread that runs the item, under the item's claim.
    static void runItemSources(const void* item, uint64_t stamp);
    // Blocks shared by the outputs lent in a walk.
    uint32_t poolBlocks() const { return poolBlocks_; }
    // Blocks the outputs no cable reads write into in a walk (of modules
    // that write whole blocks), shared by all of them.
    uint32_t sinkBlocks() const { return sinkBlocks_; }
    // The settings of the scheduled modules (null when empty).
    const DSPInfo* dspInfo() const { return dspInfo_; }
    // True when this walk alone runs what it names, one module after the
    // other on the driving thread: no worker items, nodes or worker passes,
    // nothing pulled, run early or ahead. Only such a walk runs beside a
    // fenced step (HandoverMutex::lockFenced): while fences are raised, it
    // leaves each fenced module, and each entry that reads one, as it
    // stands, and runs the rest as it always does (runFenced).
    bool walksAlone() const { return walksAlone_; }
    // Worker items, but a walk after them the fenced walk can take: a step
    // may fence a module that no item reads (NodletRunState::readByWorkers),
    // which the walk after the items leaves as it stands.
    bool walksBesideWorkers() const { return walksBesideWorkers_; }
    // Beside its worker items: the items, the nodes and the walk before
    // them leave a fenced module, and each that reads one, as they stand
    // too (leavesItem, runNode), an item with the sources it runs first, so
    // a step may fence any module of the walk, an item or a node included;
    // an item gathered through the pull is left while anything it may pull
    // is fenced (leavesPulledItem).
    bool itemsLeaveFenced() const { return itemsLeaveFenced_; }
    // Worker-owned members in its listed groups, which the pool's passes
    // run while their group's walk does not hand them out.
    bool nestsWorkers() const { return !nestedWorkers_.empty(); }

private:
    struct Source {
        Nodlet* producer;
        uint32_t output;
        bool workerOwned;  // read only once done for the stamp
        // A module walked before the items or a node, read by an item, a
        // node or a module walked before the items (no cable back): in a
        // block one of those is late past the deadline, read only once done
        // for the stamp.
        bool checkedWhenLate;
    };
    enum class InputKind : uint8_t {
        Single,  // one cable: the producer's buffer
        Sum,     // several: copied and added here, in cable order
        Eager,   // several, added up after each producer (accumulations)
    };
    struct Input {
        Nodlet* producer;  // Single: the cable's producer
        uint32_t output;   // Single: its output
        uint32_t index;    // sample input of the module
        uint32_t firstSource;  // into sources_
        uint32_t sourceCount;
        InputKind kind;
        bool workerOwned;  // Single: read only once done for the stamp
    };
    // One cable of an eager sum, run right after its producer's entry.
    struct Accumulation {
        Nodlet* producer;
        Nodlet* listener;
        uint32_t output;
        uint32_t input;
        bool first;        // copies instead of adding
    };
    // An output of a module that lends its outputs, pointed for the
    // module's run at a block of the pool or at the one sum it feeds first.
    struct Binding {
        Sample* block;      // in the pool; null: the listener's sum
        Nodlet* listener;   // null block: the module and input of the sum
        uint32_t output;
        uint32_t input;
    };
    // What the walk needs of a module, without going through its run state.
    struct Entry {
        Nodlet* module;
        NodletRunState* state;
        uint32_t firstInput;   // into inputs_
        uint32_t inputCount;
        uint32_t firstAccumulation;  // into accumulations_
        uint32_t accumulationCount;
        uint32_t firstBinding;  // into bindings_
        uint32_t bindingCount;
        uint32_t firstCable;   // into cables_: MIDI, spectral and discrete
        uint32_t cableCount;
        EntryKind kind;        // how the walk runs it
        // Facts about its inputs:
        bool events;           // event pins emptied, cables read and merged
        bool direct;           // every sample input one cable from a module walked here
        // Why the pull evaluation gathers them (None: the walk does); a
        // Node's walk entry keeps PulledUpstream, its own entry has them.
        PullReason pulled;
        // The entry's slices of the lists, set once they are complete.
        const Input* inputs = nullptr;
        const Accumulation* accumulations = nullptr;
        const Binding* bindings = nullptr;
        // A Node: its own entry (into nodeEntries_).
        uint32_t node = kNoNode;
    };
    static constexpr uint32_t kNoNode = UINT32_MAX;
    // What the walk reads of an entry every block, on one line: the module,
    // its run state, its inputs, event cables, lent outputs and the sums
    // after it, and where its lines lie, to ask for them ahead without
    // loading through the module (an address gone stale since the build is
    // only asked for, never read). A Plain or Early one whose counts fit
    // runs from this record alone, but for its gathered sums (gather reads
    // the entry); the others run through their entry, by its kind.
    struct alignas(64) HotEntry {
        Nodlet* module;
        NodletRunState* state;
        const Input* inputs;
        const Accumulation* accumulations;
        const Binding* bindings;
        const void* outputLanes;  // the sample port set's output lane array
        uint32_t firstCable;   // into eventCables_
        // Where the module type's own fields start, past the bases the
        // engine knows (small blocks ask for their first lines); 0 past
        // the range.
        uint16_t ownFields;
        uint16_t inputCount;
        uint16_t accumulationCount;
        uint16_t cableCount;
        uint16_t bindingCount;
        bool plain : 1;
        bool direct : 1;
        bool events : 1;
    };
    static_assert(sizeof(HotEntry) == 64);
    // Outputs pointed elsewhere in this walk, with the pointers to put back.
    struct Lent {
        Sample** slot;
        Sample* own;
    };
    class GiveBack;
    class EarlyClaim;
    struct Plan;
    // A source an item runs: takenFor is the stamp of the last block whose
    // pass left it to the item (the driver writes it before the items
    // start; the barrier's hand-off orders it before the item's read).
    struct ItemSource {
        SyncSource* source = nullptr;
        uint32_t generation = 0;
        // SyncSource::anyListenerGeneration before generation was read.
        uint32_t anyGeneration = 0;
        std::atomic<uint64_t> takenFor{UINT64_MAX};
    };

    // The passes of build(), in this order.
    void clear();
    // Order: the modules in the pull evaluation's order (order_).
    void orderPass(const std::vector<Nodlet*>& modules, const Plan& plan);
    // Worker items: the items handed to the helpers, what they may pull,
    // the cables the pull reads last, and the part walked before the items.
    void workerItemsPass(const std::vector<Nodlet*>& modules, Plan& plan);
    // Sums: an entry per walked module with its inputs (single cables, sums
    // and sums added up as the walk goes) and event cables.
    void sumsPass(Plan& plan);
    // Item sources: the sync sources each worker item runs first
    // (BlockScheduleSources.cpp).
    void itemSourcesPass();
    void addEntry(Nodlet* m, Plan& plan);
    // The entry's kind, the first that fits (EntryKind.h).
    static EntryKind kindOf(Nodlet* m, const Plan& plan, PullReason pulled);
    // Lending: chooses the outputs lent and their pool blocks by lifetime.
    void planLending();
    // Every read of each output in this walk: how many cables, the last
    // entry that reads it, and whether a read comes before the producer
    // (a feedback edge, which wants the previous block).
    struct OutputReads {
        uint32_t cables = 0;
        uint32_t last = 0;
        bool early = false;
        const Accumulation* onlySum = nullptr;  // the first cable of an eager sum
    };
    struct OutputKey {
        Nodlet* module;
        uint32_t output;
        bool operator==(const OutputKey& o) const { return module == o.module && output == o.output; }
    };
    struct OutputKeyHash {
        size_t operator()(const OutputKey& k) const
        {
            return std::hash<Nodlet*>()(k.module) ^ (size_t(k.output) << 1);
        }
    };
    using ReadsByOutput = std::unordered_map<OutputKey, OutputReads, OutputKeyHash>;
    void countLendReads(ReadsByOutput& reads) const;
    // Allocates the pool and the sinks after it and points the bindings at
    // their blocks (poolIndex by binding: a pool block, a sink, or none for
    // a sum).
    void placePool(const std::vector<uint32_t>& poolIndex);
    // Item entries: the compiled inputs of each worker item whose producers
    // are all walked before the items or are items themselves
    // (BlockScheduleItems.cpp).
    void itemEntriesPass(Plan& plan);
    void runItemEntry(const WorkerItem& run, uint64_t stamp) const;
    // Records the entry's event cables back from items at or after it in
    // the walk's order (Plan::cablesBack).
    void markCablesBack(const Entry& entry, Plan& plan) const;

    // Early: the entries walked before the workers, each under its claim.
    // Small: blocks of kSmallBlock samples or fewer, whose arithmetic is
    // too short to hide the walk's waits on each module's lines: the walk
    // asks for more of them, further ahead.
    // Cold: the schedule's first blocks (kColdBlocks) in larger blocks: the
    // modules' lines lie in no cache of the driving thread (a module built
    // anew, by the thread that built it), so the walk asks for what small
    // blocks ask for too. The blocks after keep the steady walk's fetches,
    // which the caches then serve.
    // On a line of its own, so the walk's loop lies on the same lines
    // whatever code comes before it in the program.
    template <bool Early, bool Small, bool Cold = false>
    [[gnu::aligned(64)]] void runEntries(uint32_t from, uint32_t to, uint64_t stamp) const;
    // The walk while fences are raised (walksAlone; BlockScheduleFenced.cpp):
    // the entries left as they stand are marked first (skippedStamp), so a
    // sum into one is left too.
    void runFenced(uint32_t from, uint32_t to, uint64_t stamp) const;
    // Beside a step that rebuilds a fenced module's pins (BlockScheduleFenced.cpp).
    static bool rebuildsPins(const Nodlet& m);
    static void addSilenceAfter(const Accumulation& a, uint32_t n);
    bool gathersBesideRebuild(const Entry& e, uint64_t stamp, uint32_t n) const;
    bool readsFenced(const Entry& e) const;
    bool compiledAlone() const;
    bool walksAlone_ = true;
    bool compiledBesideWorkers() const;
    // Sets itemsLeaveFenced_, and marks what the items run or pull where
    // they cannot leave it.
    void markReadByWorkers(const std::vector<Nodlet*>& modules, const Plan& plan);
    bool walksBesideWorkers_ = false;
    bool itemsLeaveFenced_ = false;
    // Lists, for each item gathered through the pull, what it may pull.
    void markPulledItems();
    // An item gathered through the pull is left as it stands while a step
    // fences anything it may pull (BlockScheduleFenced.cpp).
    bool leavesPulledItem(const WorkerItem& run, uint64_t stamp) const;
    // What each pulled item may pull, itself first: [begin, end) in
    // pulledReach_ for each of workerRuns_ (empty for the others).
    std::vector<NodletRunState*> pulledReach_;
    std::vector<std::pair<uint32_t, uint32_t>> pulledReachOf_;
    // The part walked before the items while fences are raised
    // (itemsLeaveFenced), each entry under its claim.
    void runFencedEarly(uint32_t from, uint32_t to, uint64_t stamp) const;
    // True when fences are raised in a walk whose items leave them and the
    // entry is fenced or reads a fenced module: it is left as it stands
    // (its events cleared, unless fenced). The caller holds its claim.
    bool leftForStep(const Entry& e) const;
    // A worker item left as it stands for the step under way (leftForStep),
    // marked done for the stamp unless its claim was taken elsewhere.
    bool leavesItem(const WorkerItem& run, uint64_t stamp) const;
    // Both halves of a block's walk, by the block's size and whether it is
    // one of the first.
    template <bool Early>
    void walk(uint32_t from, uint32_t to, uint64_t stamp) const;
    // An entry off the hot record's path, run by its kind's function: false
    // when the sums after it are left out (its driver runs it later).
    bool runOther(const Entry& e, uint64_t stamp, uint32_t n, bool lend, Lent*& lent) const;
    // Plain, Early and Members through the entry: gathered and run at its
    // place; false when not walked (disabled).
    bool runPlain(const Entry& e, uint64_t stamp, uint32_t n, bool lend, Lent*& lent) const;
    // Gathered: its inputs gathered and marked for the stamp, not run;
    // false once gathered (the sums after it are left out).
    bool runGathered(const Entry& e, uint64_t stamp, uint32_t n) const;
    // Pulled: the pull evaluation runs it, unless its driver does
    // (PullReason::DeviceNotGathered).
    static void runPulled(const Entry& e, uint64_t stamp);
    // The inputs and event cables of an entry walked at its place.
    void gatherAtPlace(const Entry& e, uint64_t stamp, uint32_t n) const;
    // The sums added up after an entry's module: inlined in the walk's
    // loops on the hot record's path (the compiler, left to itself, keeps
    // it out of line in the large-block loops since they come in two
    // flavours, and the steady walk pays a call a module); after one off
    // that path, out of line (addSmallAfter, addLargeAfter): inlined there
    // too, the loops grow and run the walk 1 % slower.
    template <bool Small>
    [[gnu::always_inline]] inline void addAfter(const Accumulation* first, uint32_t count, uint32_t n) const;
    [[gnu::noinline]] void addSmallAfter(const Accumulation* first, uint32_t count, uint32_t n) const;
    [[gnu::noinline]] void addLargeAfter(const Accumulation* first, uint32_t count, uint32_t n) const;
    static constexpr uint32_t kSmallBlock = 16;
    static constexpr uint32_t kColdBlocks = 1;
    bool smallBlocks() const;

    // Points the entry's sample inputs at their blocks, summing the sums
    // not added up as the walk goes. late: in a block in which a module
    // walked before the items is still busy on a late worker past the
    // deadline, one of those or a node not done for the stamp reads as
    // silence, as a worker item does (Source::checkedWhenLate).
    void gather(const Entry& e, uint64_t stamp, uint32_t n, bool late = false) const;
    // gather() for a direct entry: points each input at its producer's block.
    void pointDirectInputs(const Entry& e) const;
    // Gives the outputs of module m their blocks of this walk (count
    // bindings from b), recording each at lent (which it advances).
    // Inlined in the walk's loops, as addAfter.
    [[gnu::always_inline]] inline void lendOutputs(Nodlet& m, const Binding* b, uint32_t count, Lent*& lent) const;
    // The walk of a group without an output pin, which its process() cannot
    // reach, run once the group has processed.
    static void runMembers(const Entry& e, uint64_t stamp);
    Sample* sourceOutput(const Source& s, uint64_t stamp, bool late) const;

    std::vector<Entry> entries_;
    // By entry, then a few copies of the last one, which only the fetches
    // ahead read (they need no test of where the walk ends).
    std::vector<HotEntry> hot_;
    // By hot record: where an entry with event pins keeps its event lane
    // arrays (none for the others), asked for ahead at block sizes whose
    // walk does not read them through the module first.
    std::vector<EventLaneLines> eventLanes_;
    void buildHotEntries();
    // A worker item's entry, with the items it reads (into itemReads_) and
    // the modules walked before the items that it reads (into itemEarly_).
    struct ItemEntry {
        Entry entry;
        uint32_t firstRead;
        uint32_t readCount;
        uint32_t firstEarly;
        uint32_t earlyCount;
        uint32_t firstNode = 0;  // into nodeReads_
        uint32_t nodeCount = 0;
    };
    std::vector<ItemEntry> itemEntries_;
    std::vector<uint32_t> itemReads_;  // indices into workerRuns_
    std::vector<NodletRunState*> itemEarly_;
    // Nodes: modules upstream of worker items that read a worker item
    // (directly or through other nodes), compiled as items are and run on
    // the first thread that needs them (an item or node reading them, or the
    // walk at their place) under their claim.
    std::vector<ItemEntry> nodeEntries_;
    std::vector<uint32_t> nodeReads_;  // indices into nodeEntries_, by ItemEntry::firstNode
    // The items' and nodes' reads of items, nodes and modules walked before
    // the items (BlockScheduleNodes.cpp).
    void compileReads(Nodlet* m, const Plan& plan, const std::unordered_map<Nodlet*, uint32_t>& itemIndex,
                      ItemEntry& item);
    void nodeEntriesPass(Plan& plan, const std::unordered_map<Nodlet*, uint32_t>& itemIndex);
    // Which of what items read are nodes (workerItemsPass).
    void nodesPlan(Plan& plan) const;
    // Drops the nodes that read a module neither read as it stands nor done
    // before them, until none does.
    static void shrinkNodes(Plan& plan);
    // Runs node k for the stamp unless done, or waits for it while busy
    // elsewhere (silence past the deadline).
    void runNode(uint32_t k, uint64_t stamp) const;
    // Makes sure the items and nodes an entry reads are done for the stamp:
    // run here when not yet claimed, waited for while busy elsewhere.
    void runReads(const ItemEntry& item, uint64_t stamp) const;
    // True when every module walked before the items that it reads ran for
    // the stamp (one busy on a late worker is skipped by the walk).
    bool earlyReadsDone(const ItemEntry& item, uint64_t stamp) const;
    // The walk before the items stops at a module busy on a worker late
    // from the block before; an item or node that reads what it left runs
    // the rest of that part here, in the walk's order, each module under
    // its claim and waited for while busy elsewhere (up to the deadline).
    // One still busy past it ends the driver's catch-up (pastBusy false);
    // an item's or node's goes on past it, the rest reading it as silence.
    void catchUpEarly(uint64_t stamp, bool pastBusy = false) const;
    // Gathers a compiled entry's inputs and runs it; late: in a block in
    // which a module walked before the items is still busy on a late worker
    // past the deadline (gather, lateCables_). gathersOnly: a module run
    // after the block (by its driver or its tick): gathered for, not run.
    void runCompiled(const Entry& e, uint64_t stamp, bool late = false, bool gathersOnly = false) const;
    // The event records of a late block: eventCables_, with the cables from
    // modules walked before the items and nodes read only once done
    // (BlockScheduleItems.cpp).
    void lateCablesPass(const Plan& plan);
    std::vector<ScheduledEventCable> lateCables_;
    // An entry that may run ahead at the block start: run as compiled under
    // its claim unless done for the stamp (run ahead) or busy.
    void runUnlessAhead(const Entry& e, uint64_t stamp) const;
    std::vector<Input> inputs_;
    std::vector<Source> sources_;
    std::vector<Accumulation> accumulations_;
    std::vector<InputConnection*> cables_;  // by entry, in the pull's order
    std::vector<ScheduledEventCable> eventCables_;  // cables_ as the walk reads them
    std::vector<Binding> bindings_;
    std::vector<Sample> poolMemory_;
    Sample* pool_ = nullptr;   // poolBlocks_ blocks of poolBlockSize_ samples
    uint32_t poolBlocks_ = 0;
    uint32_t sinkBlocks_ = 0;  // after the pool's blocks
    uint32_t poolBlockSize_ = 0;
    mutable std::vector<Lent> lent_;  // room for every binding, filled in a walk
    std::vector<Nodlet*> order_;
    std::vector<NodletRunState*> stepOrder_;
    std::vector<NodletRunState*> workerItems_;
    std::vector<WorkerItem> workerRuns_;
    std::unique_ptr<ItemSource[]> itemSources_;
    std::vector<std::pair<SyncSource*, uint32_t>> sourceIndex_;  // hashed: into itemSources_
    uint32_t firstMain_ = 0;  // entries before it are walked before the workers
    // The driver's: this block's walk before the workers stopped at a busy
    // module (catchUpEarly).
    mutable bool earlyStopped_ = false;
    // The driver's: blocks still to walk as cold ones (runAfterWorkers
    // counts them down).
    mutable uint32_t coldBlocks_ = 0;
    const DSPInfo* dspInfo_ = nullptr;
    bool workerPasses_ = false;
    std::vector<const NodletRunState*> nestedWorkers_;  // worker-owned, inside listed groups
};

} // namespace tarvik
