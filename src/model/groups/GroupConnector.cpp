#include "model/groups/GroupConnector.h"
#include "model/module/NodletStepClaim.h"

#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"

#include <algorithm>
#include <cstring>

namespace tarvik {

namespace {

template <class Event>
void assignAll(std::vector<std::vector<Event>>& out, const std::vector<std::vector<Event>>* from)
{
    if (!from)
        return;
    for (size_t i = 0; i < out.size() && i < from->size(); ++i)
        out[i] = (*from)[i];
}

// The events of the borrowed vectors that fall on one sample of the block.
template <class Event>
void assignAtOffset(std::vector<std::vector<Event>>& out,
                    const std::vector<std::vector<Event>>* from, uint32_t offset)
{
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].clear();
        if (!from || i >= from->size())
            continue;
        for (const Event& e : (*from)[i])
            if (static_cast<uint32_t>(e.offset) == offset)
                out[i].push_back(e);
    }
}

void copyFrames(std::vector<std::vector<float*>>& out, const std::vector<std::vector<float*>>* from,
                uint32_t bins)
{
    if (!from)
        return;
    for (size_t i = 0; i < out.size() && i < from->size(); ++i)
        for (size_t f = 0; f < out[i].size() && f < (*from)[i].size(); ++f)
            if (out[i][f] && (*from)[i][f])
                std::memcpy(out[i][f], (*from)[i][f], sizeof(float) * bins);
}

} // namespace

GroupConnector::GroupConnector(bool input, NodletGroup* owner)
    : inputFlag(input), owningGroup(owner)
{
    typeId = "com.tarvik.GroupConnector";
    displayName = "GroupConnector";
    setInstanceName(displayName);
    guiType = GUINone;
}

bool GroupConnector::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    dspInfo = dsp;
    return true;
}

void GroupConnector::lend(const Borrowed& b, bool step)
{
    borrowed = b;
    stepMode = step;
    buffersSet = true;
}

void GroupConnector::copyBlockToOutputs()
{
    const uint32_t blockSize = dspInfo ? dspInfo->bufferSize : 0;
    const uint32_t bins = dspInfo ? dspInfo->fftBins : 0;
    assignAll(midiOut, borrowed.midi);
#ifdef NODLET_DISCRETE
    assignAll(discreteOut, borrowed.discrete);
#endif
    if (borrowed.samples)
        for (size_t i = 0; i < sampleOut.size() && i < borrowed.samples->size(); ++i)
            if (sampleOut[i] && (*borrowed.samples)[i])
                std::memcpy(sampleOut[i], (*borrowed.samples)[i], sizeof(Sample) * blockSize);
    copyFrames(magnitudeOut, borrowed.magnitude, bins);
    copyFrames(frequencyOut, borrowed.frequency, bins);
}

void GroupConnector::process()
{
    if (!buffersSet && owningGroup) {
        // Something inside was pulled before the group ran in this block:
        // fetch the group's inputs and run the group from here.
        owningGroup->gatherInputs(currentStamp, true);
        if (owningGroup->lendInputs(false) == this)
            copyBlockToOutputs();
        owningGroup->process();
    }
    copyBlockToOutputs();
    buffersSet = false;
}

void GroupConnector::processSample()
{
    if (stepMode) {
        assignAll(midiOut, borrowed.midi);
#ifdef NODLET_DISCRETE
        assignAll(discreteOut, borrowed.discrete);
#endif
        if (borrowed.steps)
            for (size_t i = 0; i < sampleOutStep.size() && i < borrowed.steps->size(); ++i)
                sampleOutStep[i] = (*borrowed.steps)[i];
        return;
    }
    assignAtOffset(midiOut, borrowed.midi, stepCounter);
#ifdef NODLET_DISCRETE
    assignAtOffset(discreteOut, borrowed.discrete, stepCounter);
#endif
    const uint32_t blockSize = dspInfo ? dspInfo->bufferSize : 0;
    if (borrowed.samples && stepCounter < blockSize)
        for (size_t i = 0; i < sampleOutStep.size() && i < borrowed.samples->size(); ++i)
            if (const Sample* block = (*borrowed.samples)[i])
                sampleOutStep[i] = block[stepCounter];
    ++stepCounter;
}

void GroupConnector::pullStep(uint64_t stamp)
{
    if (!enabled || !claimStep(*this, stamp))
        return;
    currentStamp = stamp;
    for (InputConnection* c : inputConnections) {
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
            if (i < sampleInStep.size())
                sampleInStep[i] = in.connections >= 2 ? sampleInStep[i] + value : value;
            break;
        case SignalMIDI:
            if (i < midiIn.size())
                midiIn[i].insert(midiIn[i].end(), midiScratch.begin(), midiScratch.end());
            break;
#ifdef NODLET_DISCRETE
        case SignalDiscrete:
            if (i < discreteIn.size())
                discreteIn[i].insert(discreteIn[i].end(), discreteScratch.begin(),
                                     discreteScratch.end());
            break;
#endif
        default:
            break;  // spectral inputs are not carried step by step
        }
        midiScratch.clear();
#ifdef NODLET_DISCRETE
        discreteScratch.clear();
#endif
    }
    finishStep(*this, stamp);
    clearTypedBuffers(Outputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    clearTypedBuffers(Outputs, SignalDiscrete);
#endif
}

void GroupConnector::resetInputsAfterBlock()
{
    for (PinInfo& pin : inputPins)
        if (pin.connections >= 2)
            pin.written = 0;
    clearTypedBuffers(Inputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    clearTypedBuffers(Inputs, SignalDiscrete);
#endif
}

void GroupConnector::resetInputsAfterStep()
{
    for (const PinInfo& pin : inputPins)
        if (pin.type == SignalSample && pin.connections >= 2 &&
            static_cast<size_t>(pin.indexInType) < sampleInStep.size())
            sampleInStep[static_cast<size_t>(pin.indexInType)] = 0;
    clearTypedBuffers(Inputs, SignalMIDI);
#ifdef NODLET_DISCRETE
    clearTypedBuffers(Inputs, SignalDiscrete);
#endif
}

} // namespace tarvik
