// The pull over a module's cables on its run state: the work list that
// evaluates the producers its reads reach (a list, not nested calls, so the
// stack does not grow with the patch), and the reading and combining of one
// cable by the type of its pin.
#include "engine/NodletRunState.h"
#include "engine/NodletRunDetail.h"

#include "model/context/DSPInfo.h"

#include <algorithm>
#include <cstring>

namespace tarvik {

using rundetail::appendEvents;
using rundetail::copyFrames;

namespace {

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

} // namespace

// The work list

void NodletRunState::gatherConnections(uint64_t stamp, bool combined)
{
    beginReading(combined);
    pullInputs(stamp);
}

void NodletRunState::beginReading(bool combined)
{
    pullCombined = combined;
    pullStage = PullCables;
    pullCursor = 0;
    pullResumed = false;
    deferredConnections.clear();
}

// The list runs from this module, the evaluation's start, to the producer
// being read for now; each entry's pullReader is the one below it. A read
// that must evaluate its producer claims it (as the read would), puts it on
// top and leaves its own cursor at that cable; once the producer has read
// all its cables and run, it leaves the list and its reader makes the read.
// So every module runs at the read that reaches it first, before that read
// hands out its outputs, and a read of a module already on the list (a
// cycle) hands out its previous block. Steps run on such a list the same way.
template <bool Steps>
void NodletRunState::runWorkList(uint64_t stamp)
{
    pullReader = nullptr;
    NodletRunState* top = this;
    try {
        for (;;) {
            NodletRunState* producer = Steps ? top->readStepsOnUntilClaimed(stamp, false)
                                             : top->readOnUntilClaimed(stamp);
            if (producer) {
                producer->pullReader = top;
                top = producer;
                if constexpr (Steps)
                    top->beginStep(stamp);
                else
                    top->beginEvaluation(stamp, top->pullReader->pullCombined);
                continue;
            }
            if (top == this)
                return;
            if constexpr (Steps)
                top->completeStep();
            else
                top->completeEvaluation();
            NodletRunState* reader = top->pullReader;
            NodletClaim::finish(*top, stamp);
            top = reader;
        }
    } catch (...) {
        // The claims of the producers being evaluated are released without
        // their stamps, as an exception leaves every claim it passes (this
        // module's is its caller's).
        for (NodletRunState* s = top; s != this; s = s->pullReader)
            NodletClaim::release(*s);
        throw;
    }
}

template void NodletRunState::runWorkList<true>(uint64_t stamp);

void NodletRunState::pullInputs(uint64_t stamp)
{
    runWorkList<false>(stamp);
}

NodletRunState* NodletRunState::readOnUntilClaimed(uint64_t stamp)
{
    const bool combined = pullCombined;
    const ReadKind plain = combined ? ReadKind::Combined : ReadKind::Plain;
    if (pullStage == PullCables) {
        const std::vector<InputConnection*>& cables = module.inputConnections;
        for (; pullCursor < cables.size(); ++pullCursor) {
            InputConnection& c = *cables[pullCursor];
            if (!pullResumed) {
                // Put aside before anything is read of it: the producer's
                // flag as its last evaluation left it.
                const NodletRunState& producer = of(*c.producer);
                if (producer.workerOwned || producer.waitsOnWorker.load(std::memory_order_relaxed)) {
                    deferredConnections.push_back(&c);
                    continue;
                }
                if (decideCable(c, stamp, plain))
                    return &of(*c.producer);
            }
            pullResumed = false;
            readCable(c, stamp, plain, pullReady);
        }
        waitsOnWorker.store(!deferredConnections.empty(), std::memory_order_relaxed);
        pullStage = PullDeferred;
        pullCursor = 0;
    }
    if (pullStage == PullDeferred) {
        for (; pullCursor < deferredConnections.size(); ++pullCursor) {
            InputConnection& c = *deferredConnections[pullCursor];
            const bool waiting = of(*c.producer).workerOwned;
            const ReadKind kind = !waiting ? plain : combined ? ReadKind::CombinedWaiting : ReadKind::Waiting;
            if (!pullResumed && !waiting && decideCable(c, stamp, kind))
                return &of(*c.producer);
            pullResumed = false;
            readCable(c, stamp, kind, pullReady);
        }
        pullStage = PullDone;
    }
    return nullptr;
}

bool NodletRunState::decideCable(const InputConnection& cable, uint64_t stamp, ReadKind kind)
{
    NodletRunState& producer = of(*cable.producer);
    // Asked exactly where the read would ask: a read that hands out a
    // disabled producer's buffers, or none for want of the input, never
    // evaluates it.
    pullReady = false;
    if (!producer.module.enabledForBlocks() || !hasInputFor(*cable.listenerInput, kind == ReadKind::Combined))
        return false;
    const Readiness readiness = producer.decideRead(stamp);
    pullReady = readiness != Readiness::Silent;
    pullResumed = readiness == Readiness::Claimed;
    return pullResumed;
}

bool NodletRunState::hasInputFor(const PinInfo& pin, bool combined) const
{
    const auto i = static_cast<size_t>(pin.indexInType);
    switch (pin.type) {
    case SignalSample:
        return i < module.samplePorts().inputs().size();
    case SignalMIDI:
        return i < module.midiPorts().inputs().size();
    case SignalMagnitude:
        return i < module.magnitudePorts().inputs().size();
    case SignalFrequency:
        return i < module.frequencyPorts().inputs().size();
#ifdef NODLET_DISCRETE
    case SignalDiscrete:
        return !combined && i < module.discretePorts().inputs().size();
#endif
    default:
        (void)combined;
        return false;
    }
}

// One cable

void NodletRunState::readCable(InputConnection& cable, uint64_t stamp, ReadKind kind, bool ready)
{
    NodletRunState& producer = of(*cable.producer);
    // The walk's read: the producer as it stands, never evaluated.
    const bool scheduled = kind == ReadKind::Scheduled;
    const bool standing = scheduled && producer.module.enabledForBlocks();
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
                          producer.lastStamp.load(std::memory_order_acquire) != stamp,
                      ready};
    if (hasInputFor(r.pin, r.combined)) {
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
        r.producer.handOutCombined(r.out, r.stamp, r.ready, samples, midi, magnitude, frequency);
    else
        r.producer.waitOutputsCombined(r.out, r.stamp, samples, midi, magnitude, frequency);
}

void NodletRunState::readSampleCable(const CableRead& r)
{
    // The walk sets sample inputs itself.
    if (r.scheduled)
        return;
    Sample* samples = nullptr;
    if (r.combined)
        readCombined(r, samples);
    else if (r.kind == ReadKind::Waiting)
        r.producer.waitSampleOutput(r.out, r.stamp, samples);
    else
        r.producer.handOutSample(r.out, samples, r.ready);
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
        r.producer.handOutMIDI(r.out, scratch, r.ready);
    appendBounded(module.midiPorts().in(r.i), scratch.data(), scratch.size());
}

void NodletRunState::readSpectralCable(const CableRead& r)
{
    const bool magnitude = r.pin.type == SignalMagnitude;
    PortSet<SpectralPorts>& ports = magnitude ? module.magnitudePorts() : module.frequencyPorts();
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
    } else if (r.kind == ReadKind::Waiting) {
        magnitude ? r.producer.waitMagnitudeOutput(r.out, r.stamp, scratch.data())
                  : r.producer.waitFrequencyOutput(r.out, r.stamp, scratch.data());
    } else {
        r.producer.handOutFrames(r.out, scratch.data(), magnitude, r.ready);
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
    if (r.scheduled) {
        if (r.standing && !r.late)
            appendEvents(r.producer.module.discretePorts().outputs(), r.out.indexInType, ports.in(r.i));
        return;
    }
    std::vector<DiscreteEvent>& scratch = ports.extra().scratch;
    if (r.kind == ReadKind::Waiting)
        r.producer.waitDiscreteOutput(r.out, r.stamp, scratch);
    else
        r.producer.handOutDiscrete(r.out, scratch, r.ready);
    appendBounded(ports.in(r.i), scratch.data(), scratch.size());
    scratch.clear();
}
#endif

} // namespace tarvik
