// Pull evaluation of modules on their run state: the once-per-stamp claim,
// the waits on worker-owned producers, cable summing and merging, and meters
// (what a reader takes from a producer's outputs, step-by-step evaluation
// included: NodletRunReads.cpp; processing modes and fades: NodletRunFades.cpp).
#include "engine/NodletRunState.h"
#include "engine/walk/MemberWalk.h"
#include "engine/NodletRunDetail.h"
#include "model/module/NodletStepClaim.h"

#include "model/context/DSPInfo.h"
#include "model/context/GroupAccess.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "platform/hosttime/PHostTime.h"
#include "util/threads/Condition.h"
#include "util/threads/HandoverMutex.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>

namespace tarvik {

using rundetail::appendEvents;
using rundetail::copyFrames;

namespace {

// A wait starts with short slices and doubles them up to the longest: a
// waiter that wakes every few microseconds on a core it shares with the
// thread it waits for takes that thread's time (helpers past the free
// cores), while the release's wake-up ends most waits at once anyway.
constexpr uint32_t kWaitSliceNanos = 5000;
constexpr uint32_t kLongestWaitSliceNanos = 160000;

// Empties event lanes, writing only those that hold events: most lanes of
// a large patch are empty in most blocks, and a line left unwritten is not
// written back when the cache drops it.
template <class Lanes>
void emptyEventLanes(Lanes& lanes)
{
    for (auto& events : lanes)
        if (!events.empty())
            events.clear();
}

// Restarts the sums of event inputs with several cables (written counts
// how many cables wrote), leaving pins at zero untouched.
void restartPinSum(PinInfo& pin)
{
    if (pin.connections >= 2 && pin.written != 0)
        pin.written = 0;
}
constexpr uint64_t kOfflineWaitNanos = 1000000000;

// Stable and allocation-free; near linear for the usual case of a few
// cables that each deliver their events in time order.
template <class Event, class Before>
void insertionSort(std::vector<Event>& v, Before before)
{
    for (size_t i = 1; i < v.size(); ++i) {
        if (!before(v[i], v[i - 1]))
            continue;
        Event moving = v[i];
        size_t j = i;
        for (; j > 0 && before(moving, v[j - 1]); --j)
            v[j] = v[j - 1];
        v[j] = moving;
    }
}

} // namespace

std::unique_ptr<NodletRun> makeNodletRun(Nodlet& module)
{
    return std::make_unique<NodletRunState>(module);
}

bool nodletRunBusy(Nodlet& module)
{
    return NodletRunState::of(module).busy.load(std::memory_order_acquire) != 0;
}

bool claimStep(Nodlet& module, uint64_t stamp)
{
    NodletRunState& state = NodletRunState::of(module);
    if (state.lastStamp.load(std::memory_order_acquire) == stamp || state.busy.load(std::memory_order_acquire))
        return false;
    state.busy.store(1, std::memory_order_release);
    return true;
}

void finishStep(Nodlet& module, uint64_t stamp)
{
    NodletRunState& state = NodletRunState::of(module);
    state.lastStamp.store(stamp, std::memory_order_release);
    state.busy.store(0, std::memory_order_release);
}

void runMemberSteps(Nodlet& outputPin, uint64_t stamp)
{
    if (MemberWalk* walk = NodletRunState::of(outputPin).groupWalk.load(std::memory_order_acquire))
        walk->runSteps(stamp);
}

bool runSettledStep(Nodlet& module, uint64_t stamp)
{
    NodletRunState& state = NodletRunState::of(module);
    if (!NodletRunState::scheduledEnabled(module) || !state.processesPlainly() || !state.takeWalkClaim(stamp))
        return false;
    NodletClaim claimed(state);
    state.runScheduled(stamp, true);
    claimed.finish(stamp);
    return true;
}

void markRunsAhead(Nodlet& module)
{
    NodletRunState::of(module).runsAhead = true;
}

NodletRunState& NodletRunState::walkHolder(GroupAccess& group)
{
    Nodlet* outputPin = group.getOutputPinModule();
    return of(outputPin ? *outputPin : *group.asGroupNodlet());
}

void NodletRunState::gatherForEnd(Nodlet& end, uint64_t stamp)
{
    NodletGroup* group = end.getParentGroup();
    if (!group)
        return;
    NodletRunState& holder = walkHolder(*group);
    MemberWalk* ends = holder.endsWalk.load(std::memory_order_acquire);
    if (!ends || holder.endsWalkStamp == stamp)
        return;
    NodletRunState& state = NodletRunState::of(*group);
    // A group in one whose walk did not run: the outer group's ends walk
    // runs it (it holds an end), and the group's own walk gathers for the end.
    if (state.lastStamp.load(std::memory_order_acquire) != stamp && !group->getInputConnections().empty()) {
        gatherForEnd(*group, stamp);
        if (NodletRunState::of(end).gatheredStamp == stamp)
            return;
    }
    holder.endsWalkStamp = stamp;
    // The inputs as they stand, as the group lends them before its walk, so
    // its input pin does not run the group from inside this walk: gathered
    // by the parent for this block (the group ran, muted or bypassed), or
    // none to gather (an idle voice's). Otherwise (the outer group has no
    // ends walk) the pin gathers them.
    if (state.lastStamp.load(std::memory_order_acquire) == stamp || group->getInputConnections().empty())
        group->lendInputs(false);
    ends->runWalk(stamp);
}

NodletRunState::NodletRunState(Nodlet& owner) : module(owner)
{
    deferredConnections.reserve(32);
}

NodletRunState::~NodletRunState()
{
    delete groupWalk.load(std::memory_order_acquire);
    delete endsWalk.load(std::memory_order_acquire);
    delete outputsReady.load(std::memory_order_acquire);
}

void NodletRunState::setThreaded(bool threaded)
{
    const bool changed = threaded != workerOwned;
    if (threaded && !outputsReady.load(std::memory_order_acquire))
        outputsReady.store(new Condition("QxnMP"), std::memory_order_release);
    workerOwned.store(threaded, std::memory_order_release);
    // Worker-owned modules are the worker items of the schedule or of their
    // group's walk: the patch's whole schedule changes, and so does the
    // group's walk (compiled again at once on the GUI thread; while a
    // document loads, at its end).
    walkedItem.store(false, std::memory_order_release);
    if (changed)
        if (NodletContext* context = module.getContext()) {
            GroupAccess* parent = GroupAccess::parentOf(&module);
            context->membersChanged();
            context->graphChanged(parent ? parent->asGroupNodlet() : nullptr);
        }
}

int32_t NodletRunState::takeModeRequest()
{
    // Acquire: the mode stored before the request was counted is seen.
    const uint32_t requests = modeRequests.load(std::memory_order_acquire);
    const int32_t mode = module.requestedMode.load(std::memory_order_relaxed);
    if (requests != takenRequests) {
        const bool settles = ((requests ^ takenRequests) & kModeSettles) != 0;
        takenRequests = requests;
        // A position is left only while a fade runs (from one mode to
        // another): a module just built or loaded, which runs none, has its
        // position's line left unread in its first block.
        if (fromMode != mode || blockMode != mode)
            fadePosition = 0;
        fromMode = settles ? mode : blockMode;
    }
    return mode;
}

void NodletRunState::resizeMeters(size_t inputs, size_t outputs)
{
    sampleInMeters.assign(inputs, PinMeter{});
    sampleOutMeters.assign(outputs, PinMeter{});
    const Nodlet& m = module;
    uint8_t lanes = 0;
    if (!m.midiPorts().inputs().empty())
        lanes |= MIDIIn;
    if (!m.midiPorts().outputs().empty())
        lanes |= MIDIOut;
#ifdef NODLET_DISCRETE
    if (!m.discretePorts().inputs().empty())
        lanes |= DiscreteIn;
    if (!m.discretePorts().outputs().empty())
        lanes |= DiscreteOut;
#endif
    eventLanes = lanes;
}

// Claim and readiness

bool NodletRunState::claim(uint64_t stamp)
{
    int32_t idle = 0;
    if (!busy.compare_exchange_strong(idle, 1, std::memory_order_acq_rel, std::memory_order_acquire))
        return false;
    if (lastStamp.load(std::memory_order_acquire) == stamp) {
        busy.store(0, std::memory_order_release);
        return false;
    }
    ownerThread.store(std::this_thread::get_id(), std::memory_order_release);
    return true;
}

// Waits for a module busy on another thread; false once it is no longer
// busy without having reached the stamp, or past the time limit.
bool NodletRunState::awaitStamp(uint64_t stamp)
{
    uint64_t deadline = 0;
    uint32_t slice = kWaitSliceNanos;
    for (;;) {
        if (lastStamp.load(std::memory_order_acquire) == stamp)
            return true;
        if (busy.load(std::memory_order_acquire) == 0)
            return false;
        if (ownerThread.load(std::memory_order_acquire) == std::this_thread::get_id())
            return true;   // a cycle through a module this thread is evaluating
        const uint64_t now = PHostTimeNanos();
        if (deadline == 0) {
            const uint64_t limit = !module.getDSPInfo() ? 0
                                 : module.getDSPInfo()->offline ? kOfflineWaitNanos
                                 : static_cast<uint64_t>(module.getDSPInfo()->bufferDuration * 1e9);
            deadline = now + limit;
        }
        if (now >= deadline)
            return false;
        if (Condition* ready = outputsReady.load(std::memory_order_acquire)) {
            if (ready->lock()) {
                if (busy.load(std::memory_order_acquire) != 0)
                    ready->timedWaitNanos(slice);
                ready->unlock();
            }
        } else {
            std::this_thread::sleep_for(std::chrono::nanoseconds(slice));
        }
        slice = std::min(slice * 2, kLongestWaitSliceNanos);
    }
}

NodletRunState::Readiness NodletRunState::decideRead(uint64_t stamp)
{
    // Only its worker evaluates a worker-owned module.
    if (workerOwned)
        return awaitStamp(stamp) ? Readiness::Ready : Readiness::Silent;
    for (;;) {
        if (lastStamp.load(std::memory_order_acquire) == stamp)
            return Readiness::Ready;
        if (claim(stamp))
            return Readiness::Claimed;
        if (ownerThread.load(std::memory_order_acquire) == std::this_thread::get_id())
            return Readiness::Ready;   // a cycle: the outputs still hold the previous block
        if (!awaitStamp(stamp) && busy.load(std::memory_order_acquire) != 0)
            return Readiness::Silent;  // still busy elsewhere after the time limit
    }
}

bool NodletRunState::readyForRead(uint64_t stamp, bool combined)
{
    switch (decideRead(stamp)) {
    case Readiness::Claimed:
        runEvaluation(stamp, combined);
        return true;
    case Readiness::Ready:
        return true;
    default:
        return false;
    }
}

// Block evaluation

void NodletRunState::evaluateForStamp(uint64_t stamp)
{
    evaluateWithPrelude(stamp, nullptr, nullptr);
}

void NodletRunState::evaluateWithPrelude(uint64_t stamp, Prelude first, const void* arg)
{
    int32_t idle = 0;
    if (!busy.compare_exchange_strong(idle, 1, std::memory_order_acq_rel, std::memory_order_acquire))
        return;
    ownerThread.store(std::this_thread::get_id(), std::memory_order_release);
    runEvaluation(stamp, false, first, arg);
}

void NodletRunState::clearEventOutputs()
{
    Nodlet& m = module;
    // What clearTypedBuffers(Outputs, ...) empties, system exclusive
    // records included once the module asked for them (no reader takes
    // those of a module without MIDI outputs): the flag lies on the
    // module's per-block line, the record on a line no block reads.
    if (eventLanes & MIDIOut) {
        emptyEventLanes(m.midiPorts().outputs());
        if (m.sysExHeld) {
            m.sysExMessages.clear();
            m.sysExHeld = false;
        }
    }
#ifdef NODLET_DISCRETE
    if (eventLanes & DiscreteOut)
        emptyEventLanes(m.discretePorts().outputs());
#endif
}

EventLaneLines NodletRunState::eventLaneLines(Nodlet& m)
{
    const uint8_t lanes = of(m).eventLanes;
    const void* in = nullptr;
    const void* out = nullptr;
    if (lanes & MIDIIn)
        in = m.midiPorts().inputs().data();
    if (lanes & MIDIOut)
        out = m.midiPorts().outputs().data();
#ifdef NODLET_DISCRETE
    if (!in && (lanes & DiscreteIn))
        in = m.discretePorts().inputs().data();
    if (!out && (lanes & DiscreteOut))
        out = m.discretePorts().outputs().data();
#endif
    if (!in)
        return {out, nullptr};
    const auto line = [](const void* p) { return reinterpret_cast<uintptr_t>(p) / 64; };
    return {in, out && line(out) != line(in) ? out : nullptr};
}

ScheduledEventCable NodletRunState::scheduledCable(InputConnection& cable)
{
    NodletRunState& producer = of(*cable.producer);
    return {&cable, &producer, cable.listenerInput->type, cable.producerOutput->indexInType,
            static_cast<uint32_t>(cable.listenerInput->indexInType), producer.workerOwned};
}

void NodletRunState::gatherScheduledCables(const ScheduledEventCable* cables, uint32_t count, uint64_t stamp)
{
    // Only spectral sums count written cables on their pins.
    for (uint32_t k = 0; k < count; ++k)
        if (cables[k].type == SignalMagnitude || cables[k].type == SignalFrequency)
            restartPinSum(*cables[k].cable->listenerInput);
    LaneArray<std::vector<MIDIEvent>>& midi = module.midiPorts().inputs();
    if (eventLanes & MIDIIn)
        emptyEventLanes(midi);
#ifdef NODLET_DISCRETE
    LaneArray<std::vector<DiscreteEvent>>& discrete = module.discretePorts().inputs();
    if (eventLanes & DiscreteIn)
        emptyEventLanes(discrete);
#endif
    const bool fences = HandoverMutex::fencesRaised();
    for (const ScheduledEventCable* c = cables, *end = cables + count; c != end; ++c) {
        const Nodlet& from = c->producer->module;
        // A disabled producer, or a worker-owned one not done, hands out
        // nothing; nor does one a step of an edit holds fenced (the fenced
        // walk leaves it as it stands): a reader of its events hears none
        // from it for the blocks the step lasts, rather than those of its
        // block before again.
        const bool standing = from.enabledForBlocks() &&
                              !(c->workerOwned && c->producer->lastStamp.load(std::memory_order_acquire) != stamp) &&
                              !(fences && c->producer->fenced.raised());
        if (c->type == SignalMIDI) {
            if (standing && c->input < midi.size())
                appendEvents(from.midiPorts().outputs(), c->output, midi[c->input]);
#ifdef NODLET_DISCRETE
        } else if (c->type == SignalDiscrete) {
            if (standing && c->input < discrete.size())
                appendEvents(from.discretePorts().outputs(), c->output, discrete[c->input]);
#endif
        } else {
            readCable(*c->cable, stamp, ReadKind::Scheduled);
        }
    }
    sortInputEvents(true);
}

void NodletRunState::runPulled(uint64_t stamp)
{
    if (module.enabledForBlocks() && claim(stamp))
        runEvaluation(stamp, false);
}

void NodletRunState::clearInputsForBlock(bool withDiscrete)
{
    for (PinInfo& pin : module.inputPins())
        restartPinSum(pin);
    emptyEventLanes(module.midiPorts().inputs());
#ifdef NODLET_DISCRETE
    if (withDiscrete)
        emptyEventLanes(module.discretePorts().inputs());
#else
    (void)withDiscrete;
#endif
}

void NodletRunState::runEvaluation(uint64_t stamp, bool combined, Prelude first, const void* arg)
{
    NodletClaim claimed(*this);
    // Inside the claim: a prelude that throws releases it too.
    if (first)
        first(arg, stamp);
    beginEvaluation(stamp, combined);
    pullInputs(stamp);
    completeEvaluation();
    claimed.finish(stamp);
}

void NodletRunState::beginEvaluation(uint64_t stamp, bool combined)
{
    // Inputs the walk gathered for this stamp are taken as they stand.
    pullGathered = !combined && gatheredStamp == stamp;
    if (!pullGathered)
        clearInputsForBlock(!combined);
    module.currentStamp = stamp;
    pullCombined = combined;
    if (pullGathered)
        pullStage = PullDone;
    else
        beginReading(combined);
}

void NodletRunState::completeEvaluation()
{
    module.clearTypedBuffers(Nodlet::Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    if (!pullCombined)
        module.clearTypedBuffers(Nodlet::Outputs, SignalDiscrete);
#endif
    if (!pullGathered)
        sortInputEvents(!pullCombined);
    applyProcessingMode(pullCombined);
    if (module.monitoring)
        updateMeters(true);
}

void NodletRunState::gatherInputs(uint64_t stamp, bool resetFirst)
{
    if (!module.enabledForBlocks() || lastStamp.load(std::memory_order_acquire) == stamp)
        return;
    // An end its group's walk did not gather for: its group's ends walk does.
    if (ticksAfter && gatheredStamp != stamp)
        gatherForEnd(module, stamp);
    if (!claim(stamp))
        return;
    NodletClaim claimed(*this);
    module.currentStamp = stamp;
    // A group's output pin: its walk runs the members and gathers the inputs.
    if (MemberWalk* walk = groupWalk.load(std::memory_order_acquire); walk && gatheredStamp != stamp)
        walk->runWalk(stamp);
    const bool gathered = gatheredStamp == stamp;
    if (resetFirst && !gathered)
        clearInputsForBlock(true);
    if (!gathered)
        gatherConnections(stamp, false);
    closeGathering(stamp);
    claimed.finish(stamp);
}

void NodletRunState::gatherInputsCombined(uint64_t stamp)
{
    if (!module.enabledForBlocks() || lastStamp.load(std::memory_order_acquire) == stamp || !claim(stamp))
        return;
    NodletClaim claimed(*this);
    module.currentStamp = stamp;
    gatherConnections(stamp, true);
    if (module.monitoring)
        updateMeters(false);
    module.clearTypedBuffers(Nodlet::Outputs, SignalMIDI);
    sortInputEvents(false);
    claimed.finish(stamp);
}

void NodletRunState::sortInputEvents(bool withDiscrete)
{
    if (eventLanes & MIDIIn)
        for (auto& v : module.midiPorts().inputs())
            insertionSort(v, [](const MIDIEvent& a, const MIDIEvent& b) { return a.offset < b.offset; });
#ifdef NODLET_DISCRETE
    if (withDiscrete && (eventLanes & DiscreteIn))
        for (auto& v : module.discretePorts().inputs())
            insertionSort(v, [](const DiscreteEvent& a, const DiscreteEvent& b) {
                return a.offset < b.offset;
            });
#else
    (void)withDiscrete;
#endif
}

void NodletRunState::updateMeters(bool outputsToo)
{
    if (!module.getDSPInfo())
        return;
    for (size_t i = 0; i < sampleInMeters.size() && i < module.samplePorts().inputs().size(); ++i)
        updatePinMeter(sampleInMeters[i], module.samplePorts().in(i), *module.getDSPInfo());
    PortSet<MIDIPorts>& midi = module.midiPorts();
    for (size_t i = 0; i < midi.extra().inActivity.size() && i < midi.inputs().size(); ++i)
        midi.extra().inActivity[i].mark(midi.in(i));
    if (!outputsToo)
        return;
    for (size_t i = 0; i < sampleOutMeters.size() && i < module.samplePorts().outputs().size(); ++i)
        updatePinMeter(sampleOutMeters[i], module.samplePorts().out(i), *module.getDSPInfo());
    for (size_t i = 0; i < midi.extra().outActivity.size() && i < midi.outputs().size(); ++i)
        midi.extra().outActivity[i].mark(midi.out(i));
}

} // namespace tarvik
