#include "model/Nodlet.h"

#include "engine/DSPInfo.h"
#include "engine/NodletContext.h"
#include "model/Parameter.h"
#include "model/ParameterPool.h"
#include "model/SyncSource.h"
#include "util/Condition.h"
#include "util/Log.h"
#include "util/MutexLocker.h"
#include "util/Settings.h"
#include "util/StringTools.h"

#include <climits>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace tarvik {

// ---------------------------------------------------------------------------
// UID registry

namespace {

// Modules are made and destroyed on the GUI thread, but the OSC receiver
// looks UIDs up on its own thread: the map and the counter share one lock.
struct UIDRegistry {
    MutexOLD lock{"NodletUIDs", false};
    std::map<std::string, Nodlet*> modules;
    int64_t counter = 0;
    bool counterSet = false;
};

UIDRegistry& uidRegistry()
{
    static UIDRegistry registry;
    return registry;
}

// Seconds since 1 January 1970 00:00 local time: counted from 5 January
// (which mktime accepts in every time zone) plus four days.
int64_t initialUIDCounter()
{
    std::tm base{};
    base.tm_year = 70;
    base.tm_mon = 0;
    base.tm_mday = 5;
    base.tm_isdst = -1;
    std::time_t start = std::mktime(&base);
    std::time_t now = std::time(nullptr);
    if (start == static_cast<std::time_t>(-1) || now == static_cast<std::time_t>(-1))
        return -1;
    return static_cast<int64_t>(std::difftime(now, start)) + 345600;
}

struct Switches {
    bool presetIntegerScaling = false;
    bool mutateOverRange = true;
};

// Read once, by the first module constructed.
const Switches& switches()
{
    static const Switches s = [] {
        Switches out;
        int scaling = 0;
        readConfigIntValue("Parameter.presetUsesIntegerScaling", scaling);
        out.presetIntegerScaling = scaling == 1;
        if (out.presetIntegerScaling)
            Log::info("Preset integer scaling enabled");
        int overRange = 1;
        readConfigIntValue("Parameter.useMutateOverRange", overRange);
        out.mutateOverRange = overRange == 1;
        Log::info(out.mutateOverRange ? "Mutate over range enabled" : "Mutate over range disabled");
        return out;
    }();
    return s;
}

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

void makeUID(std::string& out)
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    if (!r.counterSet) {
        r.counter = initialUIDCounter();
        r.counterSet = true;
    }
    do {
        out = "UID_" + std::to_string(r.counter++);
    } while ([&] {
        auto it = r.modules.find(out);
        return it != r.modules.end() && it->second;
    }());
}

Nodlet* findNodletByUID(const std::string& uid)
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    auto it = r.modules.find(uid);
    return it == r.modules.end() ? nullptr : it->second;
}

void getAllNodletUIDs(std::vector<std::string>& out)
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    for (const auto& [uid, module] : r.modules)
        if (module)
            out.push_back(uid);
}

void Nodlet::registerUID()
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    r.modules.emplace(uid, this);  // an existing entry stays
}

void Nodlet::unregisterUID()
{
    UIDRegistry& r = uidRegistry();
    MutexLocker locker(r.lock);
    // A UID taken over from a patch may be registered to another module.
    auto it = r.modules.find(uid);
    if (it != r.modules.end() && it->second == this)
        r.modules.erase(it);
}

bool Nodlet::presetUsesIntegerScaling()
{
    return switches().presetIntegerScaling;
}

bool Nodlet::useMutateOverRange()
{
    return switches().mutateOverRange;
}

// ---------------------------------------------------------------------------
// Construction and destruction

Nodlet::Nodlet()
{
    makeUID(uid);
    setContext(nullptr);
    registerUID();
    deferredConnections.reserve(32);
    switches();
    createBuiltinParameters();
}

Nodlet::~Nodlet()
{
    // Leaving the link pool drops the module's links at both ends.
    if (ParameterPool* pool = ParameterPool::existing())
        pool->unregisterSource(this);

    delete outputsReady;
    outputsReady = nullptr;

    closeGUI();
    delete gui;
    gui = nullptr;

    for (InputConnection* c : inputConnections)
        delete c;
    inputConnections.clear();

    // Freeing is idempotent, so a disabled module frees its buffers too.
    freeBuffers();

    unregisterUID();
}

void Nodlet::postEvent(uint32_t kind, const InstanceEvent* event)
{
    if (NodletContext* context = getContext())
        context->pushEvent(kind, event);
}

// ---------------------------------------------------------------------------
// Identity

void Nodlet::setUID(const std::string& newUID)
{
    unregisterUID();
    uid = newUID;
    registerUID();
}

std::string Nodlet::getUID() const
{
    return uid;
}

void Nodlet::requestRename(const std::string& name)
{
    InstanceEvent event(InstanceEvent::Rename, uid);
    event.setLongText(name);
    postEvent(InstanceEvent::Rename, &event);
}

void Nodlet::setName(const std::string& name)
{
    requestRename(name);
}

void Nodlet::rename(const std::string& name)
{
    NamedObject::setName(name);
    if (gui)
        gui->setTitle(name);
}

// ---------------------------------------------------------------------------
// Sync

void Nodlet::setSyncSource(SyncSource* source)
{
    SyncListener::setSyncSource(source);
}

SyncSource* Nodlet::getSyncSource() const
{
    return SyncListener::getSyncSource();
}

// ---------------------------------------------------------------------------
// Lifecycle

bool Nodlet::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    dspInfo = dsp;
    allocateConnectors();
    initialize();
    parameterChanged(AllParameters, nullptr);
    return true;
}

bool Nodlet::resetDSPInfo(DSPInfo* dsp)
{
    std::vector<PinInfo> oldInputs = inputPins;
    std::vector<PinInfo> oldOutputs = outputPins;
    freeBuffers();
    dspInfo = dsp;
    allocateConnectors();
    for (size_t i = 0; i < oldInputs.size() && i < inputPins.size(); ++i)
        inputPins[i].connections = oldInputs[i].connections;
    for (size_t i = 0; i < oldOutputs.size() && i < outputPins.size(); ++i)
        outputPins[i].connections = oldOutputs[i].connections;
    dspInfoChanged();
    return true;
}

void Nodlet::stop()
{
    clearTypedBuffers(Outputs, kAllSignalTypes);
}

void Nodlet::postLoad()
{
    fromMode = requestedMode;
}

void Nodlet::setProcessingMode(int32_t mode, bool notify)
{
    bool changed = mode != requestedMode;
    if (changed) {
        fromMode = blockMode;
        if (mode != blockMode)
            fadePosition = 0;
    }
    requestedMode = mode;
    Parameter* p = getParameter(ParamMode);
    if (p) {
        setParameterInt(p, mode);
        if (notify)
            fireParameterUpdate(p, true);
    }
    if (changed)
        postEvent(InstanceEvent::Redraw);
}

// ---------------------------------------------------------------------------
// Geometry

NodletRect Nodlet::getGeometry(size_t index)
{
    return index < bodyRects.size() ? bodyRects[index] : NodletRect{};
}

void Nodlet::setGeometry(const NodletRect& rect, size_t index)
{
    if (index >= bodyRects.size())
        bodyRects.resize(index + 1, NodletRect{});
    bodyRects[index] = rect;
}

void Nodlet::addGeometry(const NodletRect& rect)
{
    bodyRects.push_back(rect);
}

const std::vector<NodletRect>& Nodlet::getGeometries()
{
    return bodyRects;
}

void Nodlet::setGeometries(const std::vector<NodletRect>& rects)
{
    if (&rects != &bodyRects)
        bodyRects = rects;
}

// ---------------------------------------------------------------------------
// Window

ContainedGUI* Nodlet::createGUI(WindowHandle* parent)
{
    return GUIContainer::createGenericPanel(this, parent);
}

NodletGUI* Nodlet::getGUI()
{
    return gui;
}

void Nodlet::showGUI(WindowHandle* parent)
{
    if (guiType == GUIGeneric && !gui) {
        gui = GUIContainer::create(this, guiRect, parent);
        if (gui)
            if (NodletContext* context = getContext())
                context->addGuiIdleListener(gui);
    }
    if (gui)
        gui->show(true);
}

void Nodlet::hideGUI()
{
    if (gui)
        gui->show(false);
}

void Nodlet::closeGUI()
{
    if (Parameter* p = getParameter(ParamOpenUI)) {
        setParameterBool(p, false);
        fireParameterUpdate(p, false);
    }
    if (gui) {
        // The idle list must not tick a deleted window.
        if (NodletContext* context = getContext())
            context->removeGuiIdleListener(gui);
        delete gui;
        gui = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Save and load steps

void Nodlet::setCustomBodyColour(float r, float g, float b, float a)
{
    customColour[0] = r;
    customColour[1] = g;
    customColour[2] = b;
    customColour[3] = a;
    customColourSet = true;
}

void Nodlet::clearCustomBodyColour()
{
    customColourSet = false;
    properties.erase("CustomBodyColour");
}

void Nodlet::prepareSave()
{
    if (customColourSet) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%g;%g;%g;%g", customColour[0], customColour[1],
                      customColour[2], customColour[3]);
        std::string text = buf;
        std::replace(text.begin(), text.end(), ',', '.');  // whatever the locale
        setProperty("CustomBodyColour", text);
    }
    preSave();
    preparePresetsForSave();
}

void Nodlet::finishLoad()
{
    auto it = properties.find("CustomBodyColour");
    if (it != properties.end()) {
        std::vector<std::string> pieces;
        std::string piece;
        for (char c : it->second) {
            if (c == ';') {
                pieces.push_back(piece);
                piece.clear();
            } else {
                piece += c;
            }
        }
        pieces.push_back(piece);
        double v[4];
        if (pieces.size() == 4 && PStringToDouble(pieces[0], v[0]) &&
            PStringToDouble(pieces[1], v[1]) && PStringToDouble(pieces[2], v[2]) &&
            PStringToDouble(pieces[3], v[3]))
            setCustomBodyColour(static_cast<float>(v[0]), static_cast<float>(v[1]),
                                static_cast<float>(v[2]), static_cast<float>(v[3]));
        properties.erase("CustomBodyColour");
    }
    postLoad();
    presetsLoaded();
}

// ---------------------------------------------------------------------------
// Properties

void Nodlet::setProperty(const std::string& key, const std::string& value)
{
    properties[key] = value;
}

std::string Nodlet::getProperty(const std::string& key)
{
    return properties[key];
}

bool Nodlet::hasProperty(const std::string& key)
{
    return properties.count(key) != 0;
}

std::vector<std::string> Nodlet::getPropertyKeys()
{
    std::vector<std::string> keys;
    keys.reserve(properties.size());
    for (const auto& [k, v] : properties)
        keys.push_back(k);
    return keys;
}

// ---------------------------------------------------------------------------
// Connectors and buffers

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
                (in ? sampleInMeters : sampleOutMeters).assign(n, PinMeter{});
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
    sampleInMeters.clear();
    sampleOutMeters.clear();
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

// ---------------------------------------------------------------------------
// Built-in parameters and the set-through-the-module family

void Nodlet::createBuiltinParameters()
{
    auto* mode = new Parameter(this, ParamMode, "Mode", 0.0, 0.0, 2.0, 1.0, 3, true, "", 0,
                               Parameter::CurveLinear);
    addParameter(mode);
    mode->addChoices({"Processing", "Mute", "Bypass"});

    auto* randomizeParam = new Parameter(this, ParamRandomize, "Randomize", false, 6, true);
    addParameter(randomizeParam);
    auto* mutateParam = new Parameter(this, ParamMutate, "Mutate", false, 6, true);
    addParameter(mutateParam);

    auto* preset = new Parameter(this, ParamPresetNumber, "Preset Number", 0.0, 0.0, 0.0, 1.0, 3,
                                 true, "", 0,
                                 presetUsesIntegerScaling() ? Parameter::CurveIntegerSteps
                                                            : Parameter::CurveLinear);
    addParameter(preset);
    preset->setProperty("isDynamicChoice", "1");

    auto* sync = new Parameter(this, ParamSyncSource, "Sync Source", 0.0, 0.0, 0.0, 1.0, 0, false,
                               "", 0, Parameter::CurveLinear);
    addParameter(sync);
    auto* fades = new Parameter(this, ParamUseFades, "Use fades", true, 2, false);
    addParameter(fades);
    auto* openUI = new Parameter(this, ParamOpenUI, "Open UI", false, 2, true);
    addParameter(openUI);
    auto* columns = new Parameter(this, ParamNumColumns, "Num Columns", 1.0, 0.0, 0.0, 1.0, 0,
                                  false, "", 0, Parameter::CurveLinear);
    addParameter(columns);

    for (Parameter* p : {randomizeParam, mutateParam, sync, openUI})
        p->setSaveable(false);
    for (Parameter* p : {randomizeParam, mutateParam, openUI})
        p->setTrigger(true);
    columns->setValue(1);
}

void Nodlet::pruneBuiltinParameters()
{
    auto drop = [this](int id) { delete removeParameter(id); };
    if (!hasFlags(FlagModeAndFades)) {
        drop(ParamMode);
        drop(ParamUseFades);
    }
    if (!hasFlags(FlagRandomize)) {
        drop(ParamRandomize);
        drop(ParamMutate);
    }
    if (!hasFlags(FlagPresets))
        drop(ParamPresetNumber);
    if (guiType == GUINone && !windowParameterFlag)
        drop(ParamOpenUI);
}

void Nodlet::getVisibleParameters(std::vector<Parameter*>& out) const
{
    // The first list request removes what the module does not offer.
    const_cast<Nodlet*>(this)->pruneBuiltinParameters();
    ParameterSource::getVisibleParameters(out);
}

void Nodlet::getRemoteParameters(std::vector<Parameter*>& out) const
{
    const_cast<Nodlet*>(this)->pruneBuiltinParameters();
    ParameterSource::getRemoteParameters(out);
}

void Nodlet::refreshWindow(int id)
{
    if (gui)
        gui->parameterChanged(id);
}

bool Nodlet::setParameterValue(int id, const std::string& text)
{
    if (!ParameterSource::setParameterValue(id, text))
        return false;
    refreshWindow(id);
    return true;
}

bool Nodlet::setParameterFloat(Parameter* p, float value)
{
    if (!ParameterSource::setParameterFloat(p, value))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterInt(Parameter* p, int value)
{
    if (!ParameterSource::setParameterInt(p, value))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterString(Parameter* p, const std::string& value)
{
    if (!ParameterSource::setParameterString(p, value))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterBool(Parameter* p, bool value)
{
    if (!ParameterSource::setParameterBool(p, value))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::copyParameterFrom(Parameter* p, Parameter* source)
{
    if (!ParameterSource::copyParameterFrom(p, source))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterDouble(Parameter* p, double value)
{
    if (!ParameterSource::setParameterDouble(p, value))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterDoubleAlt1(Parameter* p, double value, int steps)
{
    if (!ParameterSource::setParameterDoubleAlt1(p, value, steps))
        return false;
    refreshWindow(p->getId());
    return true;
}

bool Nodlet::setParameterDoubleAlt2(Parameter* p, double value, int steps)
{
    if (!ParameterSource::setParameterDoubleAlt2(p, value, steps))
        return false;
    refreshWindow(p->getId());
    return true;
}

void Nodlet::setParameterState(Parameter* p, bool state)
{
    if (!p)
        return;
    ParameterSource::setParameterState(p, state);
    refreshWindow(p->getId());
}

void Nodlet::refreshParameterRange(Parameter* p)
{
    if (!p)
        return;
    ParameterSource::refreshParameterRange(p);
    InstanceEvent event(InstanceEvent::ModuleCommand, uid);
    event.setText("UI_CONTAINED_choice_reset");
    event.setText2(std::to_string(p->getId()));
    postEvent(InstanceEvent::ModuleCommand, &event);
}

void Nodlet::parameterChanged(int id, Parameter* p)
{
    if (id == AllParameters) {
        if (Parameter* fades = getParameter(ParamUseFades)) {
            bool on = useFades;
            fades->getValue(on);
            useFades = on;
        }
        return;
    }
    if (!p)
        return;
    switch (id) {
    case ParamMode: {
        int mode = 0;
        p->getValue(mode);
        setProcessingMode(mode, false);
        break;
    }
    case ParamRandomize:
    case ParamMutate: {
        bool on = false;
        p->getValue(on);
        if (on) {
            if (id == ParamRandomize)
                randomize();
            else
                mutate();
            setParameterBool(p, false);
        }
        break;
    }
    case ParamPresetNumber: {
        int index = 0;
        p->getValue(index);
        recallPreset(index);
        break;
    }
    case ParamUseFades: {
        bool on = useFades;
        p->getValue(on);
        useFades = on;
        break;
    }
    case ParamOpenUI: {
        bool on = false;
        p->getValue(on);
        InstanceEvent event(on ? InstanceEvent::ShowWindow : InstanceEvent::HideWindow, uid);
        postEvent(event.kind, &event);
        break;
    }
    default:
        break;
    }
    if (p->isSaveable())
        postEvent(InstanceEvent::Modified);
}

namespace {

// Randomize and mutate leave built-in, text, kind-8 and locked parameters alone.
bool randomizable(const Parameter* p)
{
    return p->getId() >= 0 && p->getGUIKind() != 8 && p->getType() != Parameter::StringType &&
           !p->isLockedForRandom();
}

} // namespace

void Nodlet::randomize()
{
    std::vector<Parameter*> all;
    getParameters(all);
    for (Parameter* p : all) {
        if (!randomizable(p))
            continue;
        double x = static_cast<double>(std::rand()) / 2147483647.0;
        double value = 0.0;
        p->denormalize(value, x);
        setParameterDouble(p, value);
        fireParameterUpdate(p, true);
    }
}

void Nodlet::mutate()
{
    std::vector<Parameter*> all;
    getParameters(all);
    for (Parameter* p : all) {
        if (!randomizable(p))
            continue;
        double v = 0.0;
        p->getValue(v);
        double d = 2.0 * std::rand() / 2147483647.0 - 1.0;
        double span = useMutateOverRange() ? p->getUserMax() - p->getUserMin() : v;
        double next = p->getMutationFactor() * span * d + v;
        if (next < p->getUserMin())
            next = p->getUserMin();
        if (next > p->getUserMax())
            next = p->getUserMax();
        setParameterDouble(p, next);
        fireParameterUpdate(p, true);
    }
}

} // namespace tarvik
