// What a reader takes from a module's outputs on its run state: the typed
// reads (plain and worker-owned producers), the combined family and the
// step-by-step evaluation.
#include "engine/NodletRunState.h"
#include "engine/NodletRunDetail.h"

#include "model/context/DSPInfo.h"

#include <algorithm>

namespace tarvik {

using rundetail::appendEvents;
using rundetail::at;
using rundetail::copyFrames;

// Typed reads

void NodletRunState::handOutSilence(const PinInfo& pin, Sample*& sample, float** magnitude, float** frequency)
{
    // Without DSP info there is no silent block or frame to lend, so the caller's pointers stay as
    // they came in.
    if (!module.getDSPInfo())
        return;
    // The reader gets the silent block's own pointer, not a copy, so it must not write through it.
    // An event pin matches neither test below: an untouched event list already means silence.
    if (pin.type == SignalSample)
        sample = module.getDSPInfo()->silentBlock;
    float** frames = pin.type == SignalMagnitude ? magnitude : pin.type == SignalFrequency ? frequency : nullptr;
    // Every entry points at the same silent frame, so the caller's array needs room for
    // framesPerBlock pointers. A null array means the caller did not ask for that type.
    if (frames)
        std::fill(frames, frames + module.getDSPInfo()->framesPerBlock, module.getDSPInfo()->silentFrame);
}

void NodletRunState::getSampleOutput(const PinInfo& pin, uint64_t stamp, Sample*& out)
{
    // This read can do the work itself: readyForRead evaluates the module on the calling thread if
    // it wins the claim, or waits for the thread that holds it. The enabled test comes first so
    // that a disabled module is neither claimed nor waited for.
    handOutSample(pin, out, module.enabledForBlocks() && readyForRead(stamp, false));
}

void NodletRunState::handOutSample(const PinInfo& pin, Sample*& out, bool ready)
{
    // A disabled module lends its first output whatever pin was asked for, and ready is ignored.
    // With no sample outputs, out keeps the caller's value.
    if (!module.enabledForBlocks()) {
        if (!module.samplePorts().outputs().empty())
            out = module.samplePorts().out(0);
        return;
    }
    if (!ready) {
        handOutSilence(pin, out, nullptr, nullptr);
        return;
    }
    // A null from the lookup leaves out unchanged, so the caller has to set it beforehand.
    if (Sample* buffer = at(module.samplePorts().outputs(), pin.indexInType))
        out = buffer;
}

// Unlike getSampleOutput this does not evaluate the module. If it is idle and has not reached the
// stamp, awaitStamp fails at once and the reader gets silence; if the calling thread is itself
// evaluating it (a cycle), the wait succeeds and the buffers are lent as they stand.
void NodletRunState::waitSampleOutput(const PinInfo& pin, uint64_t stamp, Sample*& out)
{
    if (!module.enabledForBlocks()) {
        if (!module.samplePorts().outputs().empty())
            out = module.samplePorts().out(0);
        return;
    }
    if (!awaitStamp(stamp)) {
        handOutSilence(pin, out, nullptr, nullptr);
        return;
    }
    if (Sample* buffer = at(module.samplePorts().outputs(), pin.indexInType))
        out = buffer;
}


void NodletRunState::getMIDIOutput(const PinInfo& pin, uint64_t stamp, std::vector<MIDIEvent>& out)
{
    handOutMIDI(pin, out, module.enabledForBlocks() && readyForRead(stamp, false));
}

void NodletRunState::handOutMIDI(const PinInfo& pin, std::vector<MIDIEvent>& out, bool ready)
{
    if (module.enabledForBlocks() && ready)
        appendEvents(module.midiPorts().outputs(), pin.indexInType, out);
}

void NodletRunState::waitMIDIOutput(const PinInfo& pin, uint64_t stamp, std::vector<MIDIEvent>& out)
{
    if (module.enabledForBlocks() && awaitStamp(stamp))
        appendEvents(module.midiPorts().outputs(), pin.indexInType, out);
}

void NodletRunState::getMagnitudeOutput(const PinInfo& pin, uint64_t stamp, float** frames)
{
    handOutFrames(pin, frames, true, module.enabledForBlocks() && readyForRead(stamp, false));
}

// The copy is chosen by the magnitude flag but the silence by pin.type, so the two must agree: a
// frequency pin read with magnitude true would get null frames in handOutSilence and keep its old
// pointers.
void NodletRunState::handOutFrames(const PinInfo& pin, float** frames, bool magnitude, bool ready)
{
    // Here a disabled module leaves the frames untouched, where the combined read copies its first
    // lanes.
    if (!module.enabledForBlocks())
        return;
    // handOutSilence needs a sample reference to bind to; a spectral pin does not write it.
    Sample* unused = nullptr;
    if (ready)
        copyFrames((magnitude ? module.magnitudePorts() : module.frequencyPorts()).outputs(), pin.indexInType, frames);
    else
        handOutSilence(pin, unused, magnitude ? frames : nullptr, magnitude ? nullptr : frames);
}

void NodletRunState::waitMagnitudeOutput(const PinInfo& pin, uint64_t stamp, float** frames)
{
    if (!module.enabledForBlocks())
        return;
    Sample* unused = nullptr;
    if (awaitStamp(stamp))
        copyFrames(module.magnitudePorts().outputs(), pin.indexInType, frames);
    else
        handOutSilence(pin, unused, frames, nullptr);
}

void NodletRunState::getFrequencyOutput(const PinInfo& pin, uint64_t stamp, float** frames)
{
    handOutFrames(pin, frames, false, module.enabledForBlocks() && readyForRead(stamp, false));
}

void NodletRunState::waitFrequencyOutput(const PinInfo& pin, uint64_t stamp, float** frames)
{
    if (!module.enabledForBlocks())
        return;
    Sample* unused = nullptr;
    // The frames go in the last argument, since handOutSilence picks the array by pin type.
    if (awaitStamp(stamp))
        copyFrames(module.frequencyPorts().outputs(), pin.indexInType, frames);
    else
        handOutSilence(pin, unused, nullptr, frames);
}

#ifdef NODLET_DISCRETE
void NodletRunState::getDiscreteOutput(const PinInfo& pin, uint64_t stamp, std::vector<DiscreteEvent>& out)
{
    handOutDiscrete(pin, out, module.enabledForBlocks() && readyForRead(stamp, false));
}

void NodletRunState::handOutDiscrete(const PinInfo& pin, std::vector<DiscreteEvent>& out, bool ready)
{
    if (module.enabledForBlocks() && ready)
        appendEvents(module.discretePorts().outputs(), pin.indexInType, out);
}

void NodletRunState::waitDiscreteOutput(const PinInfo& pin, uint64_t stamp, std::vector<DiscreteEvent>& out)
{
    if (module.enabledForBlocks() && awaitStamp(stamp))
        appendEvents(module.discretePorts().outputs(), pin.indexInType, out);
}

#endif

// The combined family

void NodletRunState::evaluate(const PinInfo& pin, uint64_t stamp, Sample*& sample,
                      std::vector<MIDIEvent>& midi, float** magnitude, float** frequency)
{
    // A disabled module counts as ready, so that it reaches the branch of waitOutputsCombined that
    // hands out its first lanes instead of silence.
    handOutCombined(pin, stamp, !module.enabledForBlocks() || readyForRead(stamp, true), sample, midi, magnitude, frequency);
}

void NodletRunState::handOutCombined(const PinInfo& pin, uint64_t stamp, bool ready, Sample*& sample,
                                     std::vector<MIDIEvent>& midi, float** magnitude, float** frequency)
{
    if (module.enabledForBlocks() && !ready) {
        handOutSilence(pin, sample, magnitude, frequency);
        return;
    }
    // A worker-owned module is waited for a second time in there; that wait ends at once when the
    // stamp has already been reached.
    waitOutputsCombined(pin, stamp, sample, midi, magnitude, frequency);
}

void NodletRunState::waitOutputsCombined(const PinInfo& pin, uint64_t stamp, Sample*& sample,
                                 std::vector<MIDIEvent>& midi, float** magnitude, float** frequency)
{
    // Disabled: the first sample, magnitude and frequency lanes are handed out together, whatever
    // the pin's type, and no MIDI.
    if (!module.enabledForBlocks()) {
        if (!module.samplePorts().outputs().empty())
            sample = module.samplePorts().out(0);
        copyFrames(module.magnitudePorts().outputs(), 0, magnitude);
        copyFrames(module.frequencyPorts().outputs(), 0, frequency);
        return;
    }
    // A module no worker owns is not checked here, so the caller must have evaluated it first or
    // it gets the buffers of an earlier block.
    if (workerOwned && !awaitStamp(stamp)) {
        handOutSilence(pin, sample, magnitude, frequency);
        return;
    }
    switch (pin.type) {
    case SignalSample:
        if (Sample* buffer = at(module.samplePorts().outputs(), pin.indexInType))
            sample = buffer;
        break;
    case SignalMIDI:
        appendEvents(module.midiPorts().outputs(), pin.indexInType, midi);
        break;
    case SignalMagnitude:
        copyFrames(module.magnitudePorts().outputs(), pin.indexInType, magnitude);
        break;
    case SignalFrequency:
        copyFrames(module.frequencyPorts().outputs(), pin.indexInType, frequency);
        break;
    default:
        break;
    }
}

// Step-by-step evaluation

// One sample in the mode asked for, from the gathered inputs.
void NodletRunState::runStep(const std::vector<Sample>& inStep, std::vector<Sample>& outStep)
{
    // The mode is read directly, without takeModeRequest, so a change applies in full at the next
    // step and the block path's fade fields stay as they are.
    switch (module.requestedMode.load(std::memory_order_relaxed)) {
    case Nodlet::ModeBypass:
        module.clearBuffers(SignalMIDI);
#ifdef NODLET_DISCRETE
        module.clearBuffers(SignalDiscrete);
#endif
        // Zeroing first silences outputs that have no through input: with one through and two
        // outputs, output 0 copies input 0 and output 1 stays 0. The loop relies on numThrough not
        // exceeding the size of inStep.
        std::fill(outStep.begin(), outStep.end(), Sample(0));
        for (uint32_t i = 0; i < module.samplePorts().numThrough() && i < outStep.size(); ++i)
            outStep[i] = inStep[i];
        break;
    case Nodlet::ModeMute:
        std::fill(outStep.begin(), outStep.end(), Sample(0));
        module.clearTypedBuffers(Nodlet::Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
        module.clearTypedBuffers(Nodlet::Outputs, SignalDiscrete);
#endif
        break;
    case Nodlet::ModeProcess:
        // outStep is not cleared first, so an output that processSample leaves unwritten keeps its
        // value from the step before.
        module.processSample();
        break;
    default:
        break;
    }
}

void NodletRunState::evaluateSample(const PinInfo& pin, uint64_t stamp, Sample& value,
                            std::vector<MIDIEvent>& midi
#ifdef NODLET_DISCRETE
                            , std::vector<DiscreteEvent>& discrete
#endif
)
{
    // The claim fails when the module has run for this stamp or is busy, and the stored step is
    // then read without waiting. Two cables from one producer thus run it once, and a feedback
    // path reads the previous step.
    if (module.enabledForBlocks() && claim(stamp))
        runClaimedStep(stamp, false);
#ifdef NODLET_DISCRETE
    handOutStep(pin, value, midi, discrete);
#else
    handOutStep(pin, value, midi);
#endif
}

void NodletRunState::runCompiledStep(uint64_t stamp)
{
    if (module.enabledForBlocks() && claim(stamp))
        runClaimedStep(stamp, true);
}

void NodletRunState::runClaimedStep(uint64_t stamp, bool compiled)
{
    NodletClaim claimed(*this);
    beginStep(stamp);
    // A compiled step reads producers as they stand (run earlier in the
    // order, or a feedback edge's previous step); the pull steps them first,
    // on its work list.
    if (compiled)
        readStepsOnUntilClaimed(stamp, true);
    else
        runWorkList<true>(stamp);
    // All inputs must be in before this runs, and finish comes after it: until then the module
    // stays busy, and a reader on a feedback path takes the old outputs instead of running it
    // again.
    completeStep();
    claimed.finish(stamp);
}

void NodletRunState::beginStep(uint64_t stamp)
{
    std::vector<Sample>& inStep = module.samplePorts().extra().inStep;
    // Inputs with several cables are summed by takeStep and must restart at zero: cables of 0.25
    // and 0.5 give 0.75, and without the reset the next step would start from 0.75. A single cable
    // overwrites its input, so that one needs no reset.
    for (const PinInfo& in : module.inputPins())
        if (in.type == SignalSample && in.connections >= 2)
            inStep[static_cast<size_t>(in.indexInType)] = 0;
    module.currentStamp = stamp;
    // The cursor lives in the state because reading can stop at a producer and go on later, so it
    // has to be rewound before the first cable.
    pullCursor = 0;
    pullResumed = false;
}

void NodletRunState::completeStep()
{
    runStep(module.samplePorts().extra().inStep, module.samplePorts().extra().outStep);
}

// Returns a producer it has claimed, which the caller must run and finish before calling again, or
// null once all cables are read. With cables A and B where B has not run, the first call takes A
// and returns B's producer with the cursor still on B; the second takes B and returns null.
NodletRunState* NodletRunState::readStepsOnUntilClaimed(uint64_t stamp, bool compiled)
{
    const std::vector<InputConnection*>& cables = module.inputConnections;
    for (; pullCursor < cables.size(); ++pullCursor) {
        const InputConnection& c = *cables[pullCursor];
        const int32_t type = c.listenerInput->type;
        // Spectral cables carry nothing step by step.
#ifdef NODLET_DISCRETE
        const bool stepped = type == SignalSample || type == SignalMIDI || type == SignalDiscrete;
#else
        const bool stepped = type == SignalSample || type == SignalMIDI;
#endif
        if (stepped && !compiled && !pullResumed) {
            NodletRunState& producer = of(*c.producer);
            // A failed claim means the producer has run for this stamp or is busy, as in a cycle;
            // its outputs are then read as they stand.
            if (producer.module.enabledForBlocks() && producer.claim(stamp)) {
                pullResumed = true;
                return &producer;
            }
        }
        // Cleared so that the next cable tries to claim its own producer.
        pullResumed = false;
        if (stepped) {
            takeStep(c);
        } else {
            module.midiPorts().extra().scratch.clear();
#ifdef NODLET_DISCRETE
            module.discretePorts().extra().scratch.clear();
#endif
        }
    }
    return nullptr;
}

void NodletRunState::takeStep(const InputConnection& c)
{
    std::vector<MIDIEvent>& midiScratch = module.midiPorts().extra().scratch;
#ifdef NODLET_DISCRETE
    std::vector<DiscreteEvent>& discreteScratch = module.discretePorts().extra().scratch;
#endif
    const PinInfo& in = *c.listenerInput;
    const size_t i = static_cast<size_t>(in.indexInType);
    // Stays 0 if the producer writes no value, so such a cable adds nothing to a sum.
    Sample step = 0;
#ifdef NODLET_DISCRETE
    of(*c.producer).handOutStep(*c.producerOutput, step, midiScratch, discreteScratch);
#else
    of(*c.producer).handOutStep(*c.producerOutput, step, midiScratch);
#endif
    if (in.type == SignalSample) {
        std::vector<Sample>& inStep = module.samplePorts().extra().inStep;
        // The test for two or more cables has to match the one in beginStep, which zeroes just
        // those inputs.
        if (i < inStep.size())
            inStep[i] = in.connections >= 2 ? inStep[i] + step : step;
    } else if (in.type == SignalMIDI) {
        // Events of several cables are left in cable order; the sort by offset belongs to the
        // block path.
        if (i < module.midiPorts().inputs().size())
            appendBounded(module.midiPorts().in(i), midiScratch.data(), midiScratch.size());
#ifdef NODLET_DISCRETE
    } else if (i < module.discretePorts().inputs().size()) {
        appendBounded(module.discretePorts().in(i), discreteScratch.data(), discreteScratch.size());
#endif
    }
    // The scratch lists are shared by all cables of the module, so leftovers would be delivered
    // again to the next event input.
    midiScratch.clear();
#ifdef NODLET_DISCRETE
    discreteScratch.clear();
#endif
}

// Runs nothing and does not wait: it hands out what the last step left in the module.
void NodletRunState::handOutStep(const PinInfo& pin, Sample& value, std::vector<MIDIEvent>& midi
#ifdef NODLET_DISCRETE
                                 , std::vector<DiscreteEvent>& discrete
#endif
)
{
    // A disabled module gives 0 step by step, not its first output as in the block reads, and no
    // events.
    if (!module.enabledForBlocks()) {
        if (!module.samplePorts().outputs().empty())
            value = 0;
        return;
    }
    const std::vector<Sample>& outStep = module.samplePorts().extra().outStep;
    const int32_t index = pin.indexInType;
    switch (pin.type) {
    case SignalSample:
        // An index out of range leaves value as the caller set it.
        if (index >= 0 && static_cast<size_t>(index) < outStep.size())
            value = outStep[static_cast<size_t>(index)];
        break;
    case SignalMIDI:
        appendEvents(module.midiPorts().outputs(), index, midi);
        break;
#ifdef NODLET_DISCRETE
    case SignalDiscrete:
        appendEvents(module.discretePorts().outputs(), index, discrete);
        break;
#endif
    default:
        break;
    }
}

} // namespace tarvik
