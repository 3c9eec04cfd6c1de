// Nodlet members that lay out a module's connectors and own their buffers:
// channel counts, pin records, allocation and release of the typed buffers,
// input connections and the silence an unconnected input reads.
#include "model/module/Nodlet.h"

#include "model/context/DSPInfo.h"
#include "util/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvik {

namespace {

// Connector order within a direction (not the type-code order).
#ifdef NODLET_DISCRETE
constexpr int32_t kPinOrder[] = {SignalSample, SignalMIDI, SignalFrequency, SignalMagnitude,
                                 SignalDiscrete};
#else
constexpr int32_t kPinOrder[] = {SignalSample, SignalMIDI, SignalFrequency, SignalMagnitude};
#endif

const char* pinPrefix(int32_t direction, int32_t type)
{
    static const char* const inputs[] = {"Sample Input Channel ", "MIDI Input Port ",
                                         "Magnitude Input Channel ", "Frequency Input Channel ",
                                         "Discrete Input Port "};
    static const char* const outputs[] = {"Sample Output Channel ", "MIDI Output Port ",
                                          "Magnitude Output Port ", "Frequency Output Channel ",
                                          "Discrete Output Port "};
    return direction == Nodlet::Outputs ? outputs[type] : inputs[type];
}

std::string pinName(int32_t direction, int32_t type, int32_t indexInType)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d", pinPrefix(direction, type), indexInType + 1);
    return buf;
}

template <typename T>
T* allocZeroed(size_t count, const char* failure)
{
    if (count == 0)
        return nullptr;
    T* p = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!p)
        Log::error("%s", failure);
    return p;
}

// Cuts a spectral block into per-connector, per-frame pointers; null frames
// when the block could not be allocated.
void cutFrames(float* block, uint32_t count, uint32_t frames, uint32_t bins,
               std::vector<std::vector<float*>>& out)
{
    out.assign(count, std::vector<float*>(frames, nullptr));
    if (!block)
        return;
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t f = 0; f < frames; ++f)
            out[i][f] = block + (static_cast<size_t>(i) * frames + f) * bins;
}

void freeBlock(void* p)
{
    std::free(p);
}

} // namespace

void Nodlet::setChannels(int32_t type, uint32_t inputs, uint32_t outputs)
{
    if (type < 0 || type >= kSignalTypeCount)
        return;
    numInputs[type] = inputs;
    numOutputs[type] = outputs;
    numThrough[type] = std::min(inputs, outputs);
}

uint32_t Nodlet::getNumInputs(int32_t type) const
{
    return type >= 0 && type < kSignalTypeCount ? numInputs[type] : 0;
}

uint32_t Nodlet::getNumOutputs(int32_t type) const
{
    return type >= 0 && type < kSignalTypeCount ? numOutputs[type] : 0;
}

uint32_t Nodlet::getNumThrough(int32_t type) const
{
    return type >= 0 && type < kSignalTypeCount ? numThrough[type] : 0;
}

std::vector<PinInfo>& Nodlet::getConnectors(int32_t direction)
{
    return direction == Outputs ? outputPins : inputPins;
}

void Nodlet::getConnectorsOfType(int32_t direction, int32_t type, std::vector<PinInfo>& out)
{
    if (direction != Inputs && direction != Outputs)
        return;
    for (const PinInfo& pin : getConnectors(direction))
        if (pin.type == type)
            out.push_back(pin);
}

void Nodlet::allocateConnectors()
{
    inputPins.clear();
    outputPins.clear();
    for (int t = 0; t < kSignalTypeCount; ++t)
        numThrough[t] = std::min(numInputs[t], numOutputs[t]);

    const uint32_t blockSize = dspInfo ? dspInfo->bufferSize : 0;
    const uint32_t frames = dspInfo ? dspInfo->framesPerBlock : 0;
    const uint32_t bins = dspInfo ? dspInfo->fftBins : 0;
    Sample* silentBlock = dspInfo ? dspInfo->silentBlock : nullptr;
    float* silentFrame = dspInfo ? dspInfo->silentFrame : nullptr;

    for (int32_t direction : {Inputs, Outputs}) {
        std::vector<PinInfo>& pins = getConnectors(direction);
        const uint32_t* counts = direction == Inputs ? numInputs : numOutputs;
        for (int32_t type : kPinOrder) {
            const uint32_t n = counts[type];
            for (uint32_t i = 0; i < n; ++i) {
                PinInfo pin;
                pin.index = static_cast<int32_t>(pins.size());
                pin.type = type;
                pin.indexInType = static_cast<int32_t>(i);
                pin.name = pinName(direction, type, pin.indexInType);
                pins.push_back(pin);
            }
            if (n == 0)
                continue;
            const bool in = direction == Inputs;
            switch (type) {
            case SignalSample: {
                Sample* block = allocZeroed<Sample>(static_cast<size_t>(n) * blockSize,
                                                    in ? "BAD _sampleIn ALLOC!"
                                                       : "BAD _sampleOut ALLOC!");
                std::vector<Sample*>& slices = in ? sampleIn : sampleOut;
                slices.assign(n, nullptr);
                if (block)
                    for (uint32_t i = 0; i < n; ++i)
                        slices[i] = block + static_cast<size_t>(i) * blockSize;
                (in ? sampleInBlock : sampleOutBlock) = block;
                (in ? sampleInStep : sampleOutStep).assign(n, Sample(0));
                if (in)
                    sampleInPtr.assign(n, silentBlock);
                break;
            }
            case SignalMIDI: {
                (in ? midiInActivity : midiOutActivity).assign(n, MIDIActivityFlags{});
                auto& events = in ? midiIn : midiOut;
                events.assign(n, {});
                for (auto& v : events)
                    v.reserve(32);
                if (in)
                    midiScratch.reserve(32);
                break;
            }
            case SignalFrequency:
            case SignalMagnitude: {
                const bool mag = type == SignalMagnitude;
                const char* failure = mag ? (in ? "BAD _magnitudeIn ALLOC!" : "BAD _magnitudeOut ALLOC!")
                                          : (in ? "BAD _frequencyIn ALLOC!" : "BAD _frequencyOut ALLOC!");
                float* block = allocZeroed<float>(static_cast<size_t>(n) * frames * bins, failure);
                if (in) {
                    (mag ? magnitudeInBlock : frequencyInBlock) = block;
                    cutFrames(block, n, frames, bins, mag ? magnitudeIn : frequencyIn);
                    (mag ? magnitudeInPtr : frequencyInPtr)
                        .assign(n, std::vector<float*>(frames, silentFrame));
                } else {
                    (mag ? magnitudeOutBlock : frequencyOutBlock) = block;
                    cutFrames(block, n, frames, bins, mag ? magnitudeOut : frequencyOut);
                }
                break;
            }
#ifdef NODLET_DISCRETE
            case SignalDiscrete: {
                auto& events = in ? discreteIn : discreteOut;
                events.assign(n, {});
                for (auto& v : events)
                    v.reserve(32);
                if (in) {
                    lastDiscreteEvents.assign(n, DiscreteEvent::none());
                    if (n >= 2)
                        discreteSortBuffer.reserve(32);
                    discreteScratch.reserve(32);
                }
                break;
            }
#endif
            default:
                break;
            }
        }
    }
    scratchMagnitudeFrames.assign(frames, nullptr);
    scratchFrequencyFrames.assign(frames, nullptr);
    eventPins = !midiIn.empty() || !midiOut.empty();
#ifdef NODLET_DISCRETE
    eventPins = eventPins || !discreteIn.empty() || !discreteOut.empty();
#endif
    run_->resizeMeters(sampleIn.size(), sampleOut.size());
    nameConnectors();
}

void Nodlet::freeBuffers()
{
    freeBlock(sampleInBlock);
    sampleInBlock = nullptr;
    freeBlock(sampleOutBlock);
    sampleOutBlock = nullptr;
    freeBlock(magnitudeInBlock);
    magnitudeInBlock = nullptr;
    freeBlock(frequencyInBlock);
    frequencyInBlock = nullptr;
    freeBlock(magnitudeOutBlock);
    magnitudeOutBlock = nullptr;
    freeBlock(frequencyOutBlock);
    frequencyOutBlock = nullptr;

    sampleIn.clear();
    sampleInPtr.clear();
    sampleOut.clear();
    eventPins = false;
    run_->resizeMeters(0, 0);
    sampleInStep.clear();
    sampleOutStep.clear();
    midiIn.clear();
    midiOut.clear();
    midiInActivity.clear();
    midiOutActivity.clear();
    midiScratch.clear();
    magnitudeIn.clear();
    magnitudeInPtr.clear();
    frequencyIn.clear();
    frequencyInPtr.clear();
    magnitudeOut.clear();
    frequencyOut.clear();
#ifdef NODLET_DISCRETE
    discreteIn.clear();
    discreteOut.clear();
    lastDiscreteEvents.clear();
    discreteScratch.clear();
    discreteSortBuffer.clear();
    collectedDiscreteInputs.clear();
#endif
    scratchMagnitudeFrames.clear();
    scratchFrequencyFrames.clear();
    // Keep the pin vectors' storage: input connections point into them and
    // a rebuild with the same counts refills them in place.
    inputPins.clear();
    outputPins.clear();
}

void Nodlet::clearTypedBuffers(int32_t direction, int32_t type)
{
    const bool in = direction == Inputs;
    if (direction != Inputs && direction != Outputs)
        return;
    if (type == kAllSignalTypes) {
        for (int t = 0; t < kSignalTypeCount; ++t)
            clearTypedBuffers(direction, t);
        return;
    }
    const uint32_t blockSize = dspInfo ? dspInfo->bufferSize : 0;
    const uint32_t frames = dspInfo ? dspInfo->framesPerBlock : 0;
    const uint32_t bins = dspInfo ? dspInfo->fftBins : 0;
    const uint32_t n = in ? getNumInputs(type) : getNumOutputs(type);
    switch (type) {
    case SignalSample:
        if (Sample* block = in ? sampleInBlock : sampleOutBlock)
            std::memset(block, 0, sizeof(Sample) * n * blockSize);
        break;
    case SignalMIDI:
        for (auto& v : in ? midiIn : midiOut)
            v.clear();
        break;
    case SignalMagnitude:
        if (float* block = in ? magnitudeInBlock : magnitudeOutBlock)
            std::memset(block, 0, sizeof(float) * n * frames * bins);
        break;
    case SignalFrequency:
        if (float* block = in ? frequencyInBlock : frequencyOutBlock)
            std::memset(block, 0, sizeof(float) * n * frames * bins);
        break;
#ifdef NODLET_DISCRETE
    case SignalDiscrete:
        for (auto& v : in ? discreteIn : discreteOut)
            v.clear();
        break;
#endif
    default:
        break;
    }
}

void Nodlet::addInputConnection(Nodlet* producer, const Link& link)
{
    if (!producer || link.listenerInput < 0 ||
        static_cast<size_t>(link.listenerInput) >= inputPins.size() || link.producerOutput < 0 ||
        static_cast<size_t>(link.producerOutput) >= producer->getConnectors(Outputs).size()) {
        Log::error("addInputConnection: connector out of bounds for %s - %s", getName().c_str(),
                   typeId.c_str());
        return;
    }
    auto* c = new InputConnection;
    c->producer = producer;
    c->listenerInput = &inputPins[link.listenerInput];
    c->producerOutput = &producer->getConnectors(Outputs)[link.producerOutput];
    c->flag = 0;
    inputConnections.push_back(c);
    postEvent(InstanceEvent::Modified);
}

void Nodlet::removeInputConnection(const Link& link)
{
    auto it = std::find_if(inputConnections.begin(), inputConnections.end(),
                           [&](const InputConnection* c) {
                               return c->producer->uidRef() == link.producerUID &&
                                      c->listenerInput->index == link.listenerInput &&
                                      c->producerOutput->index == link.producerOutput;
                           });
    if (it != inputConnections.end()) {
        delete *it;
        inputConnections.erase(it);
    }
    postEvent(InstanceEvent::Modified);
}

void Nodlet::zeroInputBuffer(const PinInfo& pin)
{
    const size_t i = static_cast<size_t>(pin.indexInType);
    const uint32_t blockSize = dspInfo ? dspInfo->bufferSize : 0;
    const uint32_t bins = dspInfo ? dspInfo->fftBins : 0;
    switch (pin.type) {
    case SignalSample:
        if (i < sampleIn.size() && sampleIn[i])
            std::memset(sampleIn[i], 0, sizeof(Sample) * blockSize);
        break;
    case SignalMagnitude:
    case SignalFrequency: {
        auto& own = pin.type == SignalMagnitude ? magnitudeIn : frequencyIn;
        if (i < own.size())
            for (float* frame : own[i])
                if (frame)
                    std::memset(frame, 0, sizeof(float) * bins);
        break;
    }
    default:
        break;
    }
}

void Nodlet::setSampleInputPointer(size_t i, Sample* block)
{
    if (i < sampleInPtr.size())
        sampleInPtr[i] = block ? block : (dspInfo ? dspInfo->silentBlock : nullptr);
}

void Nodlet::resetInputToSilence(const PinInfo& pin)
{
    const size_t i = static_cast<size_t>(pin.indexInType);
    switch (pin.type) {
    case SignalSample:
        if (i < sampleInPtr.size())
            sampleInPtr[i] = dspInfo ? dspInfo->silentBlock : nullptr;
        break;
    case SignalMagnitude:
    case SignalFrequency: {
        auto& ptrs = pin.type == SignalMagnitude ? magnitudeInPtr : frequencyInPtr;
        if (i < ptrs.size())
            std::fill(ptrs[i].begin(), ptrs[i].end(), dspInfo ? dspInfo->silentFrame : nullptr);
        break;
    }
    default:
        break;
    }
    zeroInputBuffer(pin);
}

void Nodlet::channelConnectionOperation(int32_t direction, int32_t channel, int32_t operation)
{
    if (direction != Inputs && direction != Outputs)
        return;
    std::vector<PinInfo>& pins = getConnectors(direction);
    if (channel < 0 || static_cast<size_t>(channel) >= pins.size()) {
        Log::error("channelConnectionOperation.%s ChannelId out of bounds! for %s - %s : %d but %zu",
                   direction == Inputs ? "input" : "output", getName().c_str(), typeId.c_str(),
                   channel, pins.size());
        return;
    }
    PinInfo& pin = pins[channel];
    if (operation == Connect) {
        const int32_t was = pin.connections++;
        if (was == 0)
            connectionStateChanged(direction, channel, false);
        // From the second cable on the engine mixes into the input's own buffer.
        if (direction == Inputs && was == 1)
            zeroInputBuffer(pin);
    } else if (operation == Disconnect) {
        if (pin.connections < 1) {
            Log::error(direction == Inputs ? "disconnect?!?!?" : "output disconnect?!?!?");
            pin.connections = 0;
        } else if (pin.connections-- > 1) {
            return;
        }
        connectionStateChanged(direction, channel, true);
        if (direction == Inputs)
            resetInputToSilence(pin);
    }
}

namespace {

bool includesType(int32_t type, int32_t one)
{
    return type == kAllSignalTypes || type == one;
}

} // namespace

void Nodlet::clearBuffers(int32_t type)
{
    const uint32_t blockSize = dspInfo ? dspInfo->bufferSize : 0;
    const uint32_t bins = dspInfo ? dspInfo->fftBins : 0;
    if (includesType(type, SignalSample)) {
        clearTypedBuffers(Outputs, SignalSample);
        for (uint32_t i = 0; i < numThrough[SignalSample] && i < sampleOut.size(); ++i)
            if (sampleOut[i] && sampleInPtr[i])
                std::memcpy(sampleOut[i], sampleInPtr[i], sizeof(Sample) * blockSize);
    }
    if (includesType(type, SignalMIDI)) {
        clearTypedBuffers(Outputs, SignalMIDI);
        for (uint32_t i = 0; i < numThrough[SignalMIDI] && i < midiOut.size(); ++i)
            midiOut[i].insert(midiOut[i].end(), midiIn[i].begin(), midiIn[i].end());
    }
    for (int32_t spectral : {SignalMagnitude, SignalFrequency}) {
        if (!includesType(type, spectral))
            continue;
        clearTypedBuffers(Outputs, spectral);
        auto& in = spectral == SignalMagnitude ? magnitudeInPtr : frequencyInPtr;
        auto& out = spectral == SignalMagnitude ? magnitudeOut : frequencyOut;
        for (uint32_t i = 0; i < numThrough[spectral] && i < out.size(); ++i)
            for (size_t f = 0; f < out[i].size() && f < in[i].size(); ++f)
                if (out[i][f] && in[i][f])
                    std::memcpy(out[i][f], in[i][f], sizeof(float) * bins);
    }
#ifdef NODLET_DISCRETE
    if (includesType(type, SignalDiscrete)) {
        clearTypedBuffers(Outputs, SignalDiscrete);
        for (uint32_t i = 0; i < numThrough[SignalDiscrete] && i < discreteOut.size(); ++i)
            discreteOut[i].insert(discreteOut[i].end(), discreteIn[i].begin(), discreteIn[i].end());
    }
#endif
}

#ifdef NODLET_DISCRETE
void Nodlet::collectDiscreteInputs()
{
    collectDiscreteEventGroups(discreteIn.data(), discreteIn.size(), collectedDiscreteInputs,
                               discreteGroups);
}
#endif

} // namespace tarvik
