/*
 * Carries signals across the border of a group, by the block or by the sample. The owner lends
 * pointers to its buffers through lend(); process() copies a whole block from them to the output
 * pins, and processSample() copies one step. When process() finds nothing lent, it has the group
 * gather and lend its inputs and may run the group itself. In the pull direction, pullStep()
 * evaluates the connected producers for one step and gathers their values in the input buffers,
 * which the two reset methods prepare for the next block or step.
 */
#include "model/groups/GroupConnector.h"
#include "model/module/NodletStepClaim.h"

#include "model/context/DSPInfo.h"
#include "model/module/CarriedPins.h"
#include "model/groups/NodletGroup.h"

#include <algorithm>
#include <cstring>

namespace tarvik {

namespace {

template <class Event>
void assignAll(LaneArray<std::vector<Event>>& out, const LaneArray<std::vector<Event>>* from)
{
    // With nothing lent the outputs keep what they held; outputs beyond the lent lists are left
    // alone as well.
    if (!from)
        return;
    for (size_t i = 0; i < out.size() && i < from->size(); ++i)
        out[i] = (*from)[i];
}

// The events of the borrowed vectors that fall on one sample of the block.
template <class Event>
void assignAtOffset(LaneArray<std::vector<Event>>& out,
                    const LaneArray<std::vector<Event>>* from, uint32_t offset)
{
    // Each output is cleared even when nothing is lent for it, so events of the previous sample do
    // not show up again on this one.
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].clear();
        if (!from || i >= from->size())
            continue;
        for (const Event& e : (*from)[i])
            if (static_cast<uint32_t>(e.offset) == offset)
                out[i].push_back(e);
    }
}

void copyFrames(LaneArray<std::vector<float*>>& out, const LaneArray<std::vector<float*>>* from,
                uint32_t bins)
{
    if (!from)
        return;
    // The copy stops at the shorter of both sides and skips null frames, so the two layouts may
    // differ in size. Each frame used must hold at least bins values.
    for (size_t i = 0; i < out.size() && i < from->size(); ++i)
        for (size_t f = 0; f < out[i].size() && f < (*from)[i].size(); ++f)
            if (out[i][f] && (*from)[i][f])
                std::memcpy(out[i][f], (*from)[i][f], sizeof(float) * bins);
}

} // namespace

GroupConnector::GroupConnector(bool input, NodletGroup* owner)
    : inputFlag(input), owningGroup(owner)
{
    declare("com.tarvik.GroupConnector", "GroupConnector").window(GUINone);
    setInstanceName(getInstanceName());
}

void GroupConnector::nameConnectors()
{
    // The carried pins are on the side facing the inside of the group: an input connector receives
    // from outside and so shows them as outputs.
    appendCarriedPins(getConnectors(inputFlag ? Outputs : Inputs), SignalDiscrete, carried,
                      inputFlag ? "Discrete Output Port " : "Discrete Input Port ");
}

bool GroupConnector::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    setDSPInfo(dsp);
    return true;
}

void GroupConnector::lend(const Borrowed& b, bool step)
{
    // Only the pointers are copied, not the buffers, so the lent lists must stay alive until the
    // connector has read them.
    borrowed = b;
    stepMode = step;
    buffersSet = true;
}

void GroupConnector::copyBlockToOutputs()
{
    // Without DSP info both sizes are 0: events are still handed on, but no samples or spectral
    // values are copied.
    const uint32_t blockSize = getDSPInfo() ? dsp().bufferSize : 0;
    const uint32_t bins = getDSPInfo() ? dsp().fftBins : 0;
    assignAll(midiPorts().outputs(), borrowed.midi);
#ifdef NODLET_DISCRETE
    assignAll(discretePorts().outputs(), borrowed.discrete);
#endif
    if (borrowed.samples)
        for (size_t i = 0; i < samplePorts().outputs().size() && i < borrowed.samples->size(); ++i)
            if (samplePorts().out(i) && (*borrowed.samples)[i])
                std::memcpy(samplePorts().out(i), (*borrowed.samples)[i], sizeof(Sample) * blockSize);
    copyFrames(magnitudePorts().outputs(), borrowed.magnitude, bins);
    copyFrames(frequencyPorts().outputs(), borrowed.frequency, bins);
}

void GroupConnector::process()
{
    if (!buffersSet && owningGroup) {
        // Something inside was pulled before the group ran in this block:
        // fetch the group's inputs and run the group from here. A group that
        // ran in this block muted or bypassed (an end inside read through
        // this pin in its tick) hands out its inputs only: running it would
        // write its outputs after the mode had set them.
        owningGroup->gatherInputs(getCurrentStamp(), true);
        // The outputs are filled before the group runs below, so modules inside that read these
        // pins during that run find the lent inputs there.
        if (owningGroup->lendInputs(false) == this)
            copyBlockToOutputs();
        // Both tests are needed: with a different stamp the applied mode does not belong to this
        // block and must not keep the group from running.
        const bool ranUnprocessed = owningGroup->getCurrentStamp() == getCurrentStamp() &&
                                    owningGroup->run().appliedMode() != ModeProcess;
        if (!ranUnprocessed)
            owningGroup->process();
    }
    copyBlockToOutputs();
    // The loan counts for one call only; without a new lend() the next block takes the fetching
    // path above again.
    buffersSet = false;
}

void GroupConnector::processSample()
{
    // In step mode the lent lists hold the events of this step alone, so they are copied whole,
    // without comparing offsets. The sample counter is neither used nor advanced.
    if (stepMode) {
        assignAll(midiPorts().outputs(), borrowed.midi);
#ifdef NODLET_DISCRETE
        assignAll(discretePorts().outputs(), borrowed.discrete);
#endif
        if (borrowed.steps)
            for (size_t i = 0; i < samplePorts().extra().outStep.size() && i < borrowed.steps->size(); ++i)
                samplePorts().extra().outStep[i] = (*borrowed.steps)[i];
        return;
    }
    // Here whole blocks are lent and the counter picks the sample: at 5 the outputs get the events
    // with offset 5 and the value block[5].
    assignAtOffset(midiPorts().outputs(), borrowed.midi, stepCounter);
#ifdef NODLET_DISCRETE
    assignAtOffset(discretePorts().outputs(), borrowed.discrete, stepCounter);
#endif
    const uint32_t blockSize = getDSPInfo() ? dsp().bufferSize : 0;
    // At or past the end of the block the outStep values stay as they are, which keeps the read
    // inside the lent block.
    if (borrowed.samples && stepCounter < blockSize)
        for (size_t i = 0; i < samplePorts().extra().outStep.size() && i < borrowed.samples->size(); ++i)
            if (const Sample* block = (*borrowed.samples)[i])
                samplePorts().extra().outStep[i] = block[stepCounter];
    ++stepCounter;
}

void GroupConnector::pullStep(uint64_t stamp)
{
    // The qualified call asks Nodlet's own isEnabled(), not an override. A disabled connector
    // returns before it tries to claim the step.
    if (!Nodlet::isEnabled() || !claimStep(*this, stamp))
        return;
    setCurrentStamp(stamp);
    runMemberSteps(*this, stamp);
    std::vector<Sample>& inStep = samplePorts().extra().inStep;
    std::vector<MIDIEvent>& midiScratch = midiPorts().extra().scratch;
#ifdef NODLET_DISCRETE
    std::vector<DiscreteEvent>& discreteScratch = discretePorts().extra().scratch;
#endif
    for (InputConnection* c : getInputConnections()) {
        const PinInfo& in = *c->listenerInput;
        const size_t i = static_cast<size_t>(in.indexInType);
        Sample value = 0;
#ifdef NODLET_DISCRETE
        c->producer->evaluateSample(*c->producerOutput, stamp, value, midiScratch, discreteScratch);
#else
        c->producer->evaluateSample(*c->producerOutput, stamp, value, midiScratch);
#endif
        switch (in.type) {
        case SignalSample:
            // Several connections add up, a single one overwrites. Values 0.25 and 0.5 on one pin
            // give 0.75, provided the pin started at 0; resetInputsAfterStep() restores that, or
            // each step would add to the last.
            if (i < inStep.size())
                inStep[i] = in.connections >= 2 ? inStep[i] + value : value;
            break;
        case SignalMIDI:
            // Events are appended, so those of all connections to this pin collect in one list, in
            // connection order; what exceeds the list's room is dropped and counted.
            if (i < midiPorts().inputs().size())
                appendBounded(midiPorts().in(i), midiScratch.data(), midiScratch.size());
            break;
#ifdef NODLET_DISCRETE
        case SignalDiscrete:
            if (i < discretePorts().inputs().size())
                appendBounded(discretePorts().in(i), discreteScratch.data(), discreteScratch.size());
            break;
#endif
        default:
            break;  // spectral inputs are not carried step by step
        }
        // The scratch lists are shared by all connections, so they are emptied before the next
        // producer is asked; otherwise its pin would get these events too.
        midiScratch.clear();
#ifdef NODLET_DISCRETE
        discreteScratch.clear();
#endif
    }
    finishStep(*this, stamp);
    // Comes after finishStep(), so event outputs filled up to that point do not carry over into
    // the next step.
    clearTypedBuffers(Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    clearTypedBuffers(Outputs, SignalDiscrete);
#endif
}

void GroupConnector::resetInputsAfterBlock()
{
    // Only pins fed by two or more connections have their written mark reset; the event inputs
    // below are emptied whatever their number of connections.
    for (PinInfo& pin : inputPins())
        if (pin.connections >= 2)
            pin.written = 0;
    clearTypedBuffers(Inputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    clearTypedBuffers(Inputs, SignalDiscrete);
#endif
}

void GroupConnector::resetInputsAfterStep()
{
    std::vector<Sample>& inStep = samplePorts().extra().inStep;
    // Pins with one connection need no zero, because pullStep() overwrites their value. The size
    // check covers pins that have no place in inStep.
    for (const PinInfo& pin : inputPins())
        if (pin.type == SignalSample && pin.connections >= 2 && static_cast<size_t>(pin.indexInType) < inStep.size())
            inStep[static_cast<size_t>(pin.indexInType)] = 0;
    clearTypedBuffers(Inputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    clearTypedBuffers(Inputs, SignalDiscrete);
#endif
}

} // namespace tarvik
