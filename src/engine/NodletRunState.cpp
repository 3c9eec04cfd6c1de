// Pull evaluation of modules on their run state: the once-per-stamp claim,
// the waits on worker-owned producers, cable summing and merging, and meters
// (what a reader takes from a producer's outputs, step-by-step evaluation
// included: NodletRunReads.cpp; processing modes and fades: NodletRunFades.cpp).
#include "engine/NodletRunState.h"
#include "engine/MemberWalk.h"
#include "engine/NodletRunDetail.h"
#include "model/module/NodletStepClaim.h"

#include "model/context/DSPInfo.h"
#include "model/context/GroupAccess.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "platform/hosttime/PHostTime.h"
#include "util/threads/Condition.h"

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

// Sums run four values at a time when the settings allow the vector path.
template <class Value>
void addInto(Value* dst, const Value* src, uint32_t n, bool vectors)
{
    if (vectors && n % 4 == 0) {
        for (uint32_t k = 0; k < n; k += 4) {
            dst[k] += src[k];
            dst[k + 1] += src[k + 1];
            dst[k + 2] += src[k + 2];
            dst[k + 3] += src[k + 3];
        }
        return;
    }
    for (uint32_t k = 0; k < n; ++k)
        dst[k] += src[k];
}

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
}

void NodletRunState::setThreaded(bool threaded)
{
    const bool changed = threaded != workerOwned;
    workerOwned = threaded;
    if (threaded) {
        if (!outputsReady)
            outputsReady = std::make_unique<Condition>("QxnMP");
    } else {
        outputsReady.reset();
    }
    // Worker-owned modules are the worker items of the schedule or of their
    // group's walk: the patch's whole schedule changes, and so does the
    // group's walk (compiled again at once on the GUI thread; while a
    // document loads, at its end).
    walkedItem.store(false, std::memory_order_release);
    if (changed)
        if (NodletContext* context = module.getContext()) {
            GroupAccess* parent = GroupAccess::parentOf(&module);
            context->graphChanged(parent ? parent->asGroupNodlet() : nullptr);
        }
}

int32_t NodletRunState::takeModeRequest()
{
    // Acquire: the mode stored before the request was counted is seen.
    const uint32_t requests = modeRequests.load(std::memory_order_acquire);
    const int32_t mode = module.requestedMode.load(std::memory_order_relaxed);
    if (requests != takenRequests) {
        takenRequests = requests;
        if (modeSettles.exchange(false, std::memory_order_relaxed)) {
            fromMode = mode;
            fadePosition = 0;
        } else {
            fromMode = blockMode;
            if (mode != blockMode)
                fadePosition = 0;
        }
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
        if (Condition* ready = outputsReady.get()) {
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

bool NodletRunState::readyForRead(uint64_t stamp, bool combined)
{
    // Only its worker evaluates a worker-owned module.
    if (workerOwned)
        return awaitStamp(stamp);
    for (;;) {
        if (lastStamp.load(std::memory_order_acquire) == stamp)
            return true;
        if (claim(stamp)) {
            runEvaluation(stamp, combined);
            return true;
        }
        if (ownerThread.load(std::memory_order_acquire) == std::this_thread::get_id())
            return true;   // a cycle: the outputs still hold the previous block
        if (!awaitStamp(stamp) && busy.load(std::memory_order_acquire) != 0)
            return false;  // still busy elsewhere after the time limit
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
    for (const ScheduledEventCable* c = cables, *end = cables + count; c != end; ++c) {
        const Nodlet& from = c->producer->module;
        // A disabled producer, or a worker-owned one not done, hands out nothing.
        const bool standing = from.enabled && !(c->workerOwned &&
                                                c->producer->lastStamp.load(std::memory_order_acquire) != stamp);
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
    if (module.enabled && claim(stamp))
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
    // Inputs the walk gathered for this stamp are taken as they stand.
    const bool gathered = !combined && gatheredStamp == stamp;
    if (!gathered)
        clearInputsForBlock(!combined);
    module.currentStamp = stamp;
    if (!gathered)
        gatherConnections(stamp, combined);
    module.clearTypedBuffers(Nodlet::Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    if (!combined)
        module.clearTypedBuffers(Nodlet::Outputs, SignalDiscrete);
#endif
    if (!gathered)
        sortInputEvents(!combined);
    applyProcessingMode(combined);
    if (module.monitoring)
        updateMeters(true);
    claimed.finish(stamp);
}

void NodletRunState::gatherInputs(uint64_t stamp, bool resetFirst)
{
    if (!module.enabled || lastStamp.load(std::memory_order_acquire) == stamp)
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
    if (!module.enabled || lastStamp.load(std::memory_order_acquire) == stamp || !claim(stamp))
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

void NodletRunState::gatherConnections(uint64_t stamp, bool combined)
{
    deferredConnections.clear();
    bool deferred = false;
    for (InputConnection* c : module.inputConnections) {
        Nodlet* producer = c->producer;
        if (of(*producer).workerOwned || of(*producer).waitsOnWorker.load(std::memory_order_relaxed)) {
            deferredConnections.push_back(c);
            deferred = true;
            continue;
        }
        readCable(*c, stamp, combined ? ReadKind::Combined : ReadKind::Plain);
    }
    waitsOnWorker.store(deferred, std::memory_order_relaxed);
    if (deferred) {
        if (combined)
            pullDeferredInputsCombined(stamp);
        else
            pullDeferredInputs(stamp);
    }
}

void NodletRunState::pullDeferredInputs(uint64_t stamp)
{
    for (InputConnection* c : deferredConnections)
        readCable(*c, stamp, of(*c->producer).workerOwned ? ReadKind::Waiting : ReadKind::Plain);
}

void NodletRunState::pullDeferredInputsCombined(uint64_t stamp)
{
    for (InputConnection* c : deferredConnections)
        readCable(*c, stamp, of(*c->producer).workerOwned ? ReadKind::CombinedWaiting : ReadKind::Combined);
}

void NodletRunState::readCable(InputConnection& cable, uint64_t stamp, ReadKind kind)
{
    NodletRunState& producer = of(*cable.producer);
    // The walk's read: the producer as it stands, never evaluated.
    const bool scheduled = kind == ReadKind::Scheduled;
    const bool standing = scheduled && producer.module.enabled;
    const CableRead r{*cable.listenerInput,
                      *cable.producerOutput,
                      producer,
                      static_cast<size_t>(cable.listenerInput->indexInType),
                      stamp,
                      kind,
                      cable.listenerInput->connections >= 2,
                      kind == ReadKind::Combined || kind == ReadKind::CombinedWaiting,
                      scheduled,
                      standing,
                      standing && producer.workerOwned &&
                          producer.lastStamp.load(std::memory_order_acquire) != stamp};
    switch (r.pin.type) {
    case SignalSample:
        readSampleCable(r);
        break;
    case SignalMIDI:
        readMIDICable(r);
        break;
    case SignalMagnitude:
    case SignalFrequency:
        readSpectralCable(r);
        break;
#ifdef NODLET_DISCRETE
    case SignalDiscrete:
        readDiscreteCable(r);
        break;
#endif
    default:
        break;
    }
    // A combined read of a disabled producer may fill any scratch.
    module.midiPorts().extra().scratch.clear();
    std::vector<float*>& magnitudeScratch = module.magnitudePorts().extra().scratchFrames;
    std::vector<float*>& frequencyScratch = module.frequencyPorts().extra().scratchFrames;
    std::fill(magnitudeScratch.begin(), magnitudeScratch.end(), nullptr);
    std::fill(frequencyScratch.begin(), frequencyScratch.end(), nullptr);
}

void NodletRunState::readCombined(const CableRead& r, Sample*& samples)
{
    std::vector<MIDIEvent>& midi = module.midiPorts().extra().scratch;
    float** magnitude = module.magnitudePorts().extra().scratchFrames.data();
    float** frequency = module.frequencyPorts().extra().scratchFrames.data();
    if (r.kind == ReadKind::Combined)
        r.producer.evaluate(r.out, r.stamp, samples, midi, magnitude, frequency);
    else
        r.producer.waitOutputsCombined(r.out, r.stamp, samples, midi, magnitude, frequency);
}

void NodletRunState::readSampleCable(const CableRead& r)
{
    // The walk sets sample inputs itself.
    if (r.i >= module.samplePorts().inputs().size() || r.scheduled)
        return;
    Sample* samples = nullptr;
    if (r.combined)
        readCombined(r, samples);
    else if (r.kind == ReadKind::Waiting)
        r.producer.waitSampleOutput(r.out, r.stamp, samples);
    else
        r.producer.getSampleOutput(r.out, r.stamp, samples);
    if (!r.several) {
        if (samples)
            module.samplePorts().in(r.i) = samples;
        return;
    }
    Sample* own = module.samplePorts().own(r.i);
    if (!own)
        return;
    module.samplePorts().in(r.i) = own;
    const DSPInfo* dsp = module.getDSPInfo();
    const uint32_t blockSize = dsp ? dsp->bufferSize : 0;
    if (!r.pin.written) {
        // A cable that hands out nothing counts as silence.
        if (samples)
            std::memcpy(own, samples, sizeof(Sample) * blockSize);
        else
            std::memset(own, 0, sizeof(Sample) * blockSize);
        r.pin.written = 1;
    } else if (samples) {
        addInto(own, samples, blockSize, dsp && dsp->useVectors);
    }
}

void NodletRunState::readMIDICable(const CableRead& r)
{
    if (r.i >= module.midiPorts().inputs().size())
        return;
    if (r.scheduled) {
        if (r.standing && !r.late)
            appendEvents(r.producer.module.midiPorts().outputs(), r.out.indexInType, module.midiPorts().in(r.i));
        return;
    }
    std::vector<MIDIEvent>& scratch = module.midiPorts().extra().scratch;
    Sample* unused = nullptr;
    if (r.combined)
        readCombined(r, unused);
    else if (r.kind == ReadKind::Waiting)
        r.producer.waitMIDIOutput(r.out, r.stamp, scratch);
    else
        r.producer.getMIDIOutput(r.out, r.stamp, scratch);
    appendBounded(module.midiPorts().in(r.i), scratch.data(), scratch.size());
}

void NodletRunState::readSpectralCable(const CableRead& r)
{
    const bool magnitude = r.pin.type == SignalMagnitude;
    PortSet<SpectralPorts>& ports = magnitude ? module.magnitudePorts() : module.frequencyPorts();
    if (r.i >= ports.inputs().size())
        return;
    std::vector<float*>& scratch = ports.extra().scratchFrames;
    Sample* samples = nullptr;
    if (r.scheduled) {
        if (r.late)
            handOutSilence(r.out, samples, magnitude ? scratch.data() : nullptr, magnitude ? nullptr : scratch.data());
        else if (r.standing)
            copyFrames((magnitude ? r.producer.module.magnitudePorts() : r.producer.module.frequencyPorts()).outputs(),
                       r.out.indexInType, scratch.data());
    } else if (r.combined) {
        readCombined(r, samples);
    } else if (magnitude) {
        r.kind == ReadKind::Waiting ? r.producer.waitMagnitudeOutput(r.out, r.stamp, scratch.data())
                                    : r.producer.getMagnitudeOutput(r.out, r.stamp, scratch.data());
    } else {
        r.kind == ReadKind::Waiting ? r.producer.waitFrequencyOutput(r.out, r.stamp, scratch.data())
                                    : r.producer.getFrequencyOutput(r.out, r.stamp, scratch.data());
    }
    const DSPInfo* dsp = module.getDSPInfo();
    const uint32_t bins = dsp ? dsp->fftBins : 0;
    const bool vectors = dsp && dsp->useVectors;
    std::vector<float*>& ptrs = ports.in(r.i);
    const std::vector<float*>& own = ports.own(r.i);
    const size_t frames = std::min(ptrs.size(), scratch.size());
    for (size_t f = 0; f < frames; ++f) {
        if (!r.several) {
            if (scratch[f])
                ptrs[f] = scratch[f];
            continue;
        }
        if (f >= own.size() || !own[f])
            continue;
        ptrs[f] = own[f];
        if (!r.pin.written) {
            if (scratch[f])
                std::memcpy(own[f], scratch[f], sizeof(float) * bins);
            else
                std::memset(own[f], 0, sizeof(float) * bins);
        } else if (scratch[f]) {
            addInto(own[f], scratch[f], bins, vectors);
        }
    }
    if (r.several)
        r.pin.written = 1;
}

#ifdef NODLET_DISCRETE
void NodletRunState::readDiscreteCable(const CableRead& r)
{
    PortSet<DiscretePorts>& ports = module.discretePorts();
    if (r.combined || r.i >= ports.inputs().size())
        return;
    if (r.scheduled) {
        if (r.standing && !r.late)
            appendEvents(r.producer.module.discretePorts().outputs(), r.out.indexInType, ports.in(r.i));
        return;
    }
    std::vector<DiscreteEvent>& scratch = ports.extra().scratch;
    if (r.kind == ReadKind::Waiting)
        r.producer.waitDiscreteOutput(r.out, r.stamp, scratch);
    else
        r.producer.getDiscreteOutput(r.out, r.stamp, scratch);
    appendBounded(ports.in(r.i), scratch.data(), scratch.size());
    scratch.clear();
}
#endif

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
