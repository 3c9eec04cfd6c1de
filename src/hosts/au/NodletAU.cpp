// Creation and initialisation of the unit module: the component is opened,
// buses and stream formats negotiated, callbacks installed, the unit
// initialised and the pins, parameters and presets built.
#include "hosts/au/NodletAU.h"
#include "model/context/DSPInfo.h"

#include "engine/NodletInstance.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/WorkerThread.h"
#include "hosts/au/AUCodeCache.h"
#include "hosts/au/AUInfo.h"
#include "hosts/common/CallGuard.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Control.h"
#include "model/parameters/ParameterPool.h"
#include "platform/au/PAUComponents.h"
#include "util/Log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tarvik {

using namespace au;

NodletAU::NodletAU(const std::string& typeIdentifier, uint32_t type, uint32_t subType, uint32_t manufacturer,
                   const std::string& name, int32_t ins, int32_t outs, AUFormat* format)
    : HostedPluginNodlet(typeIdentifier, name, "", "", "AU: "), infoInputs(ins), infoOutputs(outs),
      unitOutputChannels(static_cast<uint32_t>(std::max(outs, 0))), format_(format)
{
    changeCapabilities().window(GUIOwn);
    switchEnabled(false);
    componentDescription = {type, subType, manufacturer, 0, 0};
    auto* notesOff = new Parameter(this, kOptionNotesOff, "Send Notes Off On Processing Changes", true,
                                   static_cast<int>(Control::None), false);
    if (!addParameter(notesOff))
        delete notesOff;
    if (subType == kSubTypeSpeech)
        buildSpeechParameters();
    if (type == kTypeEffect && subType == fourCC("ampf") && manufacturer == fourCC("LSIX")) {
        Log::info("turning off parameter list changes for: %s", getInstanceName().c_str());
        ignoreParameterListChanges = true;
    }
}

NodletAU::~NodletAU()
{
    // Queued at most once; the removal also waits out a pass that runs it.
    if (speech_)
        if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing())
            if (WorkerThread* thread = pool->getWorkerThread())
                thread->removeWorkUnit(this);
    if (AUWindow* window = std::exchange(window_, nullptr))
        window->closeForModule();
    if (NodletContext* context = getContext(); context && listenerRegistered) {
        context->removeNonGuiIdleListener(this);
        context->removeGuiIdleListener(this);
    }
    eventListener.reset();
    if (isEnabled()) {
        if (ParameterPool::exists())
            ParameterPool::instance()->unregisterSource(this);
        if (unit)
            unit->uninitialize();
    }
    unit.reset();
    if (codeLoaded_)
        AUCodeCache::instance()->release(component->library);
}

void NodletAU::tellUser(const std::string& text)
{
    Log::error("%s", text.c_str());
    InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
    event.setLongText(text);
    postEvent(event.kind, &event);
}

bool NodletAU::setFormat(uint32_t scope, uint32_t bus, uint32_t channels)
{
    PAUStreamFormat f;
    f.sampleRate = getDSPInfo() ? getDSPInfo()->sampleRate : 44100.0;
    f.formatID = kFormatLinearPCM;
    f.formatFlags = kFormatFlagsFloatPackedNonInterleaved;
    f.bytesPerPacket = 4;
    f.framesPerPacket = 1;
    f.bytesPerFrame = 4;
    f.channelsPerFrame = channels;
    f.bitsPerChannel = 32;
    lastFormatResult_ = unit->setProperty(kPropertyStreamFormat, scope, bus, &f, sizeof f);
    return lastFormatResult_ == kNoErr;
}

void NodletAU::negotiateFormats(uint32_t& sampleIns, uint32_t& sampleOuts)
{
    struct Side {
        uint32_t scope;
        int32_t info;
        uint32_t busCount;
        uint32_t perBus;
        uint32_t& pins;
        std::map<uint32_t, std::pair<uint32_t, uint32_t>>& map;
        const char* kind;
    };
    Side sides[2] = {{kScopeInput, infoInputs, inputBusCount, channelsPerInputBus, sampleIns, inputBusMap, "input"},
                     {kScopeOutput, infoOutputs, outputBusCount, channelsPerOutputBus, sampleOuts, outputBusMap,
                      "output"}};
    for (Side& s : sides) {
        bool fallback = s.info == kUnsettled;
        if (!fallback && s.busCount != 1) {
            s.pins = s.busCount * s.perBus;
            uint32_t offset = 0;
            for (uint32_t j = 0; j < s.busCount; ++j) {
                s.map[j] = {offset, s.perBus};
                offset += s.perBus;
                if (!setFormat(s.scope, j, s.perBus)) {
                    Log::error("%s Bus:%u Error setting %s stream format: %d", getInstanceName().c_str(), j, s.kind,
                               lastFormatResult_);
                    fallback = true;
                }
            }
        } else if (!fallback && s.pins != 0) {
            s.map[0] = {0, s.pins};
            if (!setFormat(s.scope, 0, s.pins))
                Log::error("%s Error setting %s stream format: %d", getInstanceName().c_str(), s.kind, lastFormatResult_);
        }
        if (!fallback)
            continue;
        Log::info("multi %s bus - second case", s.scope == kScopeInput ? "in" : "out");
        s.map.clear();
        uint32_t offset = 0;
        for (uint32_t j = 0; j < s.busCount; ++j) {
            PAUStreamFormat f;
            uint32_t size = sizeof f;
            const int32_t result = unit->getProperty(kPropertyStreamFormat, s.scope, j, &f, &size);
            if (result != kNoErr) {
                Log::error("multi%sbus fail case failed! for %u : %d", s.scope == kScopeInput ? "In" : "Out", j,
                           result);
                continue;
            }
            const uint32_t c = std::min(f.channelsPerFrame, kMaxChannels - std::min(offset, kMaxChannels));
            Log::info("%s Bus:%u channels: %u", getInstanceName().c_str(), j, c);
            s.map[j] = {offset, c};
            offset += c;
            if (!setFormat(s.scope, j, c))
                Log::error("%s Bus:%u fallback case Error setting %s stream format: %d", getInstanceName().c_str(), j,
                           s.kind, lastFormatResult_);
        }
        s.pins = offset;
    }
}

void NodletAU::readMidiOutputs(uint32_t& midiOuts)
{
    std::vector<std::string> names;
    if (unit->getStrings(kPropertyMIDIOutputCallbackInfo, kScopeGlobal, 0, names) != kNoErr)
        return;
    if (names.size() > kMaxMidiOutputs) {
        Log::error("%s reports %zu MIDI outputs; using the first %zu", getInstanceName().c_str(), names.size(),
                   kMaxMidiOutputs);
        names.resize(kMaxMidiOutputs);
    }
    midiOuts = static_cast<uint32_t>(names.size());
    midiOutputNames = std::move(names);
    PAUMIDIOutputCallback callback{&NodletAU::midiOutputCallback, this};
    unit->setProperty(kPropertyMIDIOutputCallback, kScopeGlobal, 0, &callback, sizeof callback);
}

void NodletAU::installListener()
{
    eventListener = std::make_unique<PAUEventListener>(&NodletAU::onUnitEvent, this);
    auto property = [this](uint32_t id, uint32_t scope) {
        PAUEvent e;
        e.kind = PAUEvent::PropertyChange;
        e.address = {unit.get(), id, scope, 0};
        eventListener->addEventType(this, e);
    };
    PAUPreset probe;
    uint32_t size = sizeof probe;
    if (unit->getProperty(kPropertyPresentPreset, kScopeGlobal, 0, &probe, &size) == kErrInvalidProperty)
        property(kPropertyCurrentPreset, kScopeGlobal);
    else
        property(kPropertyPresentPreset, kScopeGlobal);
    if (!ignoreParameterListChanges)
        property(kPropertyParameterList, kScopeGlobal);
    for (uint32_t scope : {kScopeGlobal, kScopeInput, kScopeOutput, kScopeGroup}) {
        property(kPropertyParameterInfo, scope);
        property(kPropertyParameterValueStrings, scope);
    }
    property(kPropertyLatency, kScopeGlobal);
    property(kPropertyTailTime, kScopeGlobal);
}

void NodletAU::readLatency(bool announce)
{
    const double rate = getDSPInfo() ? getDSPInfo()->sampleRate : 44100.0;
    double seconds = 0.0;
    uint32_t size = sizeof seconds;
    if (unit->getProperty(kPropertyLatency, kScopeGlobal, 0, &seconds, &size) != kNoErr || !(seconds >= 0.0) ||
        seconds > 3600.0)
        seconds = 0.0;
    latencySamples = static_cast<Sample>(seconds * rate);
    double tail = 0.0;
    size = sizeof tail;
    if (unit->getProperty(kPropertyTailTime, kScopeGlobal, 0, &tail, &size) != kNoErr || !(tail >= 0.0) ||
        tail > 3600.0)
        tail = 0.0;
    tailSamples = static_cast<Sample>(tail * rate);
    if (announce && latencySamples > 0)
        Log::info("%s global latency is: %g samples", moduleName().c_str(), double(latencySamples));
    if (announce && tailSamples > 0)
        Log::info("%s tail time is: %g samples", moduleName().c_str(), double(tailSamples));
}

void NodletAU::buildBufferLists()
{
    const uint32_t block = getDSPInfo() ? getDSPInfo()->bufferSize : 256;
    outputBufferLists.clear();
    auto makeList = [](uint32_t buffers) {
        auto bytes = std::make_unique<uint8_t[]>(bufferListBytes(buffers));
        std::memset(bytes.get(), 0, bufferListBytes(buffers));
        reinterpret_cast<PAUBufferList*>(bytes.get())->numberBuffers = buffers;
        return bytes;
    };
    if (outputBusCount == 0) {
        if (componentDescription.type != kTypeMIDIProcessor)
            return;
        PAUStreamFormat f;
        uint32_t size = sizeof f;
        uint32_t c = 0;
        if (unit->getProperty(kPropertyStreamFormat, kScopeOutput, 0, &f, &size) == kNoErr)
            c = std::min(f.channelsPerFrame, kMaxChannels);
        midiProcessorChannels.assign(size_t(c) * block, 0.0f);
        auto list = makeList(c);
        auto* l = reinterpret_cast<PAUBufferList*>(list.get());
        for (uint32_t i = 0; i < c; ++i)
            l->buffers[i] = {1, block * 4, midiProcessorChannels.data() + size_t(i) * block};
        outputBufferLists.push_back(std::move(list));
        return;
    }
    // The unit renders 32-bit floats; both builds render into blocks of
    // their own and convert (the 32-bit build copies) into the sample pins,
    // so a unit never sees the module's buffers change under it.
    outputChannels.assign(size_t(unitOutputChannels) * block, 0.0f);
    uint32_t running = 0;
    for (uint32_t j = 0; j < outputBusCount; ++j) {
        const auto it = outputBusMap.find(j);
        const uint32_t n = it == outputBusMap.end() ? 0 : it->second.second;
        auto list = makeList(n);
        auto* l = reinterpret_cast<PAUBufferList*>(list.get());
        for (uint32_t i = 0; i < n; ++i, ++running)
            l->buffers[i] = {1, block * 4,
                             running < unitOutputChannels ? outputChannels.data() + size_t(running) * block : nullptr};
        outputBufferLists.push_back(std::move(list));
    }
    reportedNullBuffers.assign(size_t(outputBusCount) * kMaxChannels, 0);
}

HostedPluginNodlet::LoadStep NodletAU::beginLoad()
{
    guiThread_ = std::this_thread::get_id();
    instance = dynamic_cast<NodletInstance*>(getContext());
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletAU::loadCode()
{
    component = PAUComponents::instance().findNext(nullptr, componentDescription);
    if (!component) {
        keepSavedPatch();
        return LoadStep::Failed;
    }
    makerName = AUInfo::companyOf(component->name);
    setIdentity(makerName, component->bundle);
    if (makerName == "Native Instruments" || componentDescription.manufacturer == fourCC("-NI-")) {
        loadWithEventLoop = true;
        Log::info("%s will use load with eventloop", getInstanceName().c_str());
    }
    if (componentDescription.type == kTypeEffect && componentDescription.manufacturer == fourCC("Knuf") &&
        componentDescription.subType == fourCC("CKSI")) {
        isSIR2 = true;
        Log::info("SIR2 detected");
    }
    PBundleCode* code = component->library.empty() ? nullptr : AUCodeCache::instance()->load(component->library);
    codeLoaded_ = code != nullptr;
    factoryProc_ = code ? reinterpret_cast<PAUFactoryProc>(code->function(component->factorySymbol.c_str())) : nullptr;
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletAU::instantiate()
{
    openResult_ = kErrComponentNotFound;
    if (factoryProc_)
        openResult_ = PAUUnit::open(*component, factoryProc_, unit);
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletAU::instantiateThrew(const char*)
{
    openResult_ = kErrFailedInitialization;
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletAU::identify()
{
    if (openResult_ != kNoErr || !unit) {
        Log::error("Error: %d opening %s", openResult_, getInstanceName().c_str());
        keepSavedPatch();
        return LoadStep::Failed;
    }
    Log::info("AU loaded %s by %s", getInstanceName().c_str(), makerName.c_str());
    return LoadStep::Next;
}

uint32_t NodletAU::readBusCount(uint32_t scope, const char* name, bool& writable)
{
    uint32_t count = 0;
    uint32_t size = sizeof count;
    if (unit->getProperty(kPropertyElementCount, scope, 0, &count, &size) != kNoErr)
        count = 0;
    if (count > kMaxBuses) {
        Log::error("%s reports %u %s busses; using %u", getInstanceName().c_str(), count, name, kMaxBuses);
        count = kMaxBuses;
    }
    if (count > 1)
        Log::info("%s has %u %s busses", getInstanceName().c_str(), count, name);
    uint32_t infoSize = 0;
    writable = false;
    unit->getPropertyInfo(kPropertyElementCount, scope, 0, &infoSize, &writable);
    if (writable)
        Log::info(" %s busses count is writable", name);
    return count;
}

void NodletAU::chooseBusChannels(bool outWritable)
{
    const uint32_t m = componentDescription.manufacturer;
    auto writeOutputBuses = [this](uint32_t n) {
        return unit->setProperty(kPropertyElementCount, kScopeOutput, 0, &n, sizeof n);
    };
    if (m == fourCC("-NI-") && infoInputs == 0 && outWritable && infoOutputs == 32) {
        Log::info("looks like 32outs only work with 16 stereo buses...");
        channelsPerOutputBus = 2;
        loadSampleOuts = 32;
        outputBusCount = 16;
        if (const int32_t r = writeOutputBuses(16); r != kNoErr) {
            Log::error("didn't worked!: %d", r);
            channelsPerOutputBus = loadSampleOuts = 32;
            outputBusCount = 1;
            if (writeOutputBuses(1) != kNoErr)
                Log::error("FIXME: what the heck is happening?!");
        }
    } else if (m == fourCC("-EW-") && componentDescription.subType == fourCC("EwPl") && infoOutputs > 2 &&
               infoOutputs != kUnsettled) {
        channelsPerOutputBus = 2;
        loadSampleOuts = static_cast<uint32_t>(infoOutputs);
        outputBusCount = static_cast<uint32_t>(infoOutputs) / 2;
        if (const int32_t r = writeOutputBuses(outputBusCount); r != kNoErr)
            Log::error("-EW- didn't worked!: %d", r);
    } else {
        channelsPerInputBus = loadSampleIns = infoInputs == kUnsettled ? 0 : uint32_t(std::clamp(infoInputs, 0, 256));
        channelsPerOutputBus = loadSampleOuts =
            infoOutputs == kUnsettled ? 0 : uint32_t(std::clamp(infoOutputs, 0, 256));
    }
}

HostedPluginNodlet::LoadStep NodletAU::layoutBuses()
{
    bool inWritable = false, outWritable = false;
    inputBusCount = readBusCount(kScopeInput, "input", inWritable);
    outputBusCount = readBusCount(kScopeOutput, "output", outWritable);
    loadSampleIns = loadSampleOuts = 0;
    chooseBusChannels(outWritable);

    loadMidiIns = loadMidiOuts = 0;
    const uint32_t type = componentDescription.type;
    if (type == kTypeMusicEffect || type == kTypeMIDIProcessor || type == kTypeMusicDevice || speech_)
        loadMidiIns = 1;
    if (type == kTypeMIDIProcessor) {
        inputBusCount = outputBusCount = 0;
        loadSampleIns = loadSampleOuts = 0;
        unitOutputChannels = 0;
    }
    readMidiOutputs(loadMidiOuts);
    negotiateFormats(loadSampleIns, loadSampleOuts);
    loadSampleIns = std::min(loadSampleIns, kMaxChannels);
    loadSampleOuts = std::min(loadSampleOuts, kMaxChannels);
    // A unit takes its block size and is initialised once its formats are set.
    return initializeUnit();
}

HostedPluginNodlet::LoadStep NodletAU::initializeUnit()
{
    const uint32_t block = getDSPInfo() ? getDSPInfo()->bufferSize : 256;
    unit->setProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, &block, sizeof block);
    PAUHostIdentifier host;
    host.hostName = kHostIdentifier;
    const uint8_t version[4] = {1, 0x80, 0x97, 0};
    std::memcpy(host.hostVersion, version, 4);
    unit->setProperty(kPropertyAUHostIdentifier, kScopeGlobal, 0, &host, sizeof host);

    int32_t initResult = kNoErr;
    if (!CallGuard::run([&] { initResult = unit->initialize(); }))
        initResult = kErrFailedInitialization;
    if (initResult != kNoErr) {
        Log::error("%s AudioUnitInitialize failed with : %d", getInstanceName().c_str(), initResult);
        const std::string why = initResult == kErrUnauthorized ? std::string("because it is not authorized")
                                                                : "Error: " + std::to_string(initResult);
        InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
        event.setLongText(getInstanceName() + " failed to load " + why);
        postEvent(event.kind, &event);
        keepSavedPatch();
        return LoadStep::Failed;
    }
    switchEnabled(true);
    if (getDSPInfo() && getDSPInfo()->offline) {
        const uint32_t on = 1;
        if (unit->setProperty(kPropertyOfflineRender, kScopeGlobal, 0, &on, sizeof on) == kErrInitialized)
            Log::error("kAudioUnitProperty_OfflineRender failed for: %s", getInstanceName().c_str());
        offlineRender.store(true, std::memory_order_relaxed);
    }
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletAU::mirrorParameters()
{
    installListener();
    const uint32_t before = nextModuleParamId;
    buildParameterList(kScopeGlobal, 0, false);
    const uint32_t globals = nextModuleParamId;
    for (uint32_t scope : {kScopeInput, kScopeOutput, kScopeGroup})
        buildParameterList(scope, 0, false);
    for (uint32_t e = 0; e < outputBusCount; ++e)
        buildParameterList(kScopePart, e, false);
    if (nextModuleParamId > globals) {
        hasParametersOnOtherScopes = true;
        Log::info("has parameters on other scopes");
    }
    Log::info("has %u parameters", nextModuleParamId - before);
    installCallbacks();
    readPresets();
    return LoadStep::Next;
}

void NodletAU::installCallbacks()
{
    if (loadSampleIns != 0) {
        PAURenderCallback callback{&NodletAU::renderInputCallback, this};
        for (uint32_t j = 0; j < std::max<uint32_t>(inputBusCount, 1); ++j)
            unit->setProperty(kPropertySetRenderCallback, kScopeInput, j, &callback, sizeof callback);
    }
    timeStamp = PAUTimeStamp();
    timeStamp.flags = kTimeStampSampleTimeValid;

    PAUHostCallbacks callbacks;
    callbacks.hostUserData = this;
    callbacks.beatAndTempoProc = &NodletAU::beatAndTempoCallback;
    callbacks.musicalTimeLocationProc = &NodletAU::musicalTimeLocationCallback;
    callbacks.transportStateProc = &NodletAU::transportStateCallback;
    uint32_t callbacksSize = sizeof callbacks;
    if (unit->getPropertyInfo(kPropertyHostCallbacks, kScopeGlobal, 0, &callbacksSize, nullptr) != kNoErr ||
        callbacksSize > sizeof callbacks)
        callbacksSize = sizeof callbacks;
    unit->setProperty(kPropertyHostCallbacks, kScopeGlobal, 0, &callbacks, callbacksSize);
}

HostedPluginNodlet::LoadStep NodletAU::buildPins()
{
    readLatency(true);
    unitOutputChannels = loadSampleOuts;
    uint32_t pins = loadSampleOuts;
    if (latencySamples > 0) {
        Log::info("%s adding an extra output for latency", moduleName().c_str());
        ++pins;
    }
    setChannels(SignalSample, loadSampleIns, pins);
    setChannels(SignalMIDI, loadMidiIns, loadMidiOuts);
    allocateConnectors();
    for (uint32_t j = 0; j < loadMidiOuts; ++j)
        getMIDIOutputEvents(j).reserve(kMidiOutCapacity);
    buildBufferLists();
    parameterChanged(kOptionNotesOff, getParameter(kOptionNotesOff));
    if (speech_)
        readSpeechVoices();
    parameterChanged(-1, nullptr);
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletAU::completeLoad()
{
    if (NodletContext* context = getContext()) {
        context->addNonGuiIdleListener(this);
        context->addGuiIdleListener(this);
        listenerRegistered = true;
    }
    return LoadStep::Next;
}

void NodletAU::pluginNonGuiIdle()
{
    deliverUnitEvents();
}

void NodletAU::deliverUnitEvents()
{
    if (eventListener)
        eventListener->deliver();
}

void NodletAU::pluginGuiIdle(double)
{
    removedParameters.clear();
    // A preset sent to a unit that never reports it back would keep every
    // later choice from reaching the unit: the flag lasts until this tick,
    // after the unit's pending reports were heard.
    if (presetChangeInProgress.load()) {
        deliverUnitEvents();
        presetChangeInProgress = false;
    }
    if (valuesChangedForWindow_.exchange(false, std::memory_order_acq_rel) && window_)
        window_->valuesChanged();
    if (speech_ && speech_->phonemesForWindow.exchange(false, std::memory_order_acq_rel) && window_)
        window_->queueParameterChange(kParamPhonemeText);
}

} // namespace tarvik
