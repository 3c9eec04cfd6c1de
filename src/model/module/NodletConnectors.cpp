// Nodlet members that lay out a module's connectors and own their buffers:
// channel counts, pin records, allocation and release of the typed buffers,
// input connections and the silence an unconnected input reads.
#include "model/module/Nodlet.h"

#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "util/Log.h"
#include "util/ModuleHeapGroup.h"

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

} // namespace

PortShape Nodlet::portShape() const
{
    PortShape shape;
    if (dspInfo) {
        shape.blockSize = dspInfo->bufferSize;
        shape.frames = dspInfo->framesPerBlock;
        shape.bins = dspInfo->fftBins;
        shape.silentBlock = dspInfo->silentBlock;
        shape.silentFrame = dspInfo->silentFrame;
    }
    return shape;
}

void Nodlet::setChannels(int32_t type, uint32_t inputs, uint32_t outputs)
{
    forEachPortSet(*this, [&](int32_t t, auto& set) {
        if (t == type)
            set.setCounts(inputs, outputs);
    });
}

uint32_t Nodlet::getNumInputs(int32_t type) const
{
    uint32_t n = 0;
    forEachPortSet(*this, [&](int32_t t, const auto& set) {
        if (t == type)
            n = set.numInputs();
    });
    return n;
}

uint32_t Nodlet::getNumOutputs(int32_t type) const
{
    uint32_t n = 0;
    forEachPortSet(*this, [&](int32_t t, const auto& set) {
        if (t == type)
            n = set.numOutputs();
    });
    return n;
}

uint32_t Nodlet::getNumThrough(int32_t type) const
{
    uint32_t n = 0;
    forEachPortSet(*this, [&](int32_t t, const auto& set) {
        if (t == type)
            n = set.numThrough();
    });
    return n;
}

std::vector<PinInfo>& Nodlet::getConnectors(int32_t direction)
{
    return direction == Outputs ? outputPins_ : inputPins_;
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
    inputPins_.clear();
    outputPins_.clear();
    for (int32_t direction : {Inputs, Outputs}) {
        std::vector<PinInfo>& pins = getConnectors(direction);
        for (int32_t type : kPinOrder) {
            const uint32_t n = direction == Inputs ? getNumInputs(type) : getNumOutputs(type);
            for (uint32_t i = 0; i < n; ++i) {
                PinInfo pin;
                pin.index = static_cast<int32_t>(pins.size());
                pin.type = type;
                pin.indexInType = static_cast<int32_t>(i);
                pin.name = pinName(direction, type, pin.indexInType);
                pins.push_back(pin);
            }
        }
    }
    const PortShape shape = portShape();
    {
        // The module's small lane arrays on lines of their own, together.
        moduleheap::LineGroup lines;
        forEachPortSet(*this, [&](int32_t, auto& set) { set.build(shape); });
    }
    eventPins = !midi_.inputs().empty() || !midi_.outputs().empty();
#ifdef NODLET_DISCRETE
    eventPins = eventPins || !discrete_.inputs().empty() || !discrete_.outputs().empty();
#endif
    run_->resizeMeters(samples_.inputs().size(), samples_.outputs().size());
    nameConnectors();
}

void Nodlet::freeBuffers()
{
    forEachPortSet(*this, [](int32_t, auto& set) { set.free(); });
    eventPins = false;
    run_->resizeMeters(0, 0);
    // Keep the pin vectors' storage: input connections point into them and
    // a rebuild with the same counts refills them in place.
    inputPins_.clear();
    outputPins_.clear();
}

void Nodlet::clearTypedBuffers(int32_t direction, int32_t type)
{
    if (direction != Inputs && direction != Outputs)
        return;
    const PortShape shape = portShape();
    forEachPortSet(*this, [&](int32_t t, auto& set) {
        if (type == kAllSignalTypes || t == type)
            set.clear(direction == Inputs, shape);
    });
    // System exclusive records are MIDI output too.
    if (direction == Outputs && (type == kAllSignalTypes || type == SignalMIDI)) {
        sysExMessages.clear();
        sysExHeld = false;
    }
}

void Nodlet::addInputConnection(Nodlet* producer, const Link& link)
{
    if (!producer || link.listenerInput < 0 ||
        static_cast<size_t>(link.listenerInput) >= inputPins_.size() || link.producerOutput < 0 ||
        static_cast<size_t>(link.producerOutput) >= producer->getConnectors(Outputs).size()) {
        Log::error("addInputConnection: connector out of bounds for %s - %s", getName().c_str(),
                   internal_->typeId.c_str());
        return;
    }
    auto* c = new InputConnection;
    c->producer = producer;
    c->listenerInput = &inputPins_[link.listenerInput];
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
        InputConnection* cable = *it;
        inputConnections.erase(it);
        // A walk compiled before may still read it (a hold keeps it running).
        if (NodletContext* context = getContext())
            context->freeRemovedCable(*this, cable);
        else
            delete cable;
    }
    postEvent(InstanceEvent::Modified);
}

void Nodlet::silenceUnconnectedInputs()
{
    for (const PinInfo& pin : inputPins_)
        if (pin.connections == 0)
            resetInputToSilence(pin);
}

void Nodlet::zeroInputBuffer(const PinInfo& pin)
{
    const PortShape shape = portShape();
    forEachPortSet(*this, [&](int32_t t, auto& set) {
        if (t == pin.type)
            set.zeroOwn(static_cast<size_t>(pin.indexInType), shape);
    });
}

void Nodlet::setSampleInputPointer(size_t i, Sample* block)
{
    samples_.pointInput(i, block, portShape());
}

void Nodlet::resetInputToSilence(const PinInfo& pin)
{
    const PortShape shape = portShape();
    forEachPortSet(*this, [&](int32_t t, auto& set) {
        if (t == pin.type)
            set.silenceInput(static_cast<size_t>(pin.indexInType), shape);
    });
}

void Nodlet::channelConnectionOperation(int32_t direction, int32_t channel, int32_t operation)
{
    if (direction != Inputs && direction != Outputs)
        return;
    std::vector<PinInfo>& pins = getConnectors(direction);
    if (channel < 0 || static_cast<size_t>(channel) >= pins.size()) {
        Log::error("channelConnectionOperation.%s ChannelId out of bounds! for %s - %s : %d but %zu",
                   direction == Inputs ? "input" : "output", getName().c_str(), internal_->typeId.c_str(),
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

void Nodlet::clearBuffers(int32_t type)
{
    const PortShape shape = portShape();
    forEachPortSet(*this, [&](int32_t t, auto& set) {
        if (type == kAllSignalTypes || t == type)
            set.copyThrough(shape);
    });
    if (type == kAllSignalTypes || type == SignalMIDI) {
        sysExMessages.clear();
        sysExHeld = false;
    }
}

#ifdef NODLET_DISCRETE
void Nodlet::collectDiscreteInputs()
{
    DiscretePorts::Extra& extra = discrete_.extra();
    collectDiscreteEventGroups(discrete_.inputs().data(), discrete_.inputs().size(), extra.collected,
                               extra.groups);
}
#endif

} // namespace tarvik
