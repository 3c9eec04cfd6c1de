// Loading the plug-in: bundle, factory, component, processor and controller,
// buses as pins, latency pin, processing records, component state to the
// controller.
#include "hosts/vst3/NodletVST3.h"

#include "hosts/vst3/VST3DLLCache.h"
#include "hosts/vst3/VST3Host.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "platform/bundle/PBundleCode.h"
#include "platform/folders/Folders.h"
#include "platform/vst3/PVst3ClassId.h"
#include "platform/vst3/PVst3MemoryStream.h"
#include "platform/vst3/PVst3Text.h"
#include "util/Log.h"

#include <cstring>

namespace tarvik {

using namespace vst3;

namespace {

template <typename I>
I* queryFrom(FUnknown* object)
{
    void* out = nullptr;
    if (!object || object->queryInterface(I::iid.tuid(), &out) != kResultOk)
        return nullptr;
    return static_cast<I*>(out);
}

} // namespace

// Returns a text for the first count outside the limits, or an empty string when the four
// combinations of type and direction pass. It only asks the component and changes nothing in the
// module, so identify can run it before any pins or buffers exist.
std::string NodletVST3::busesProblem(IComponent& component)
{
    for (const int32 type : {kAudio, kEvent}) {
        for (const int32 direction : {kInput, kOutput}) {
            const std::string kind = std::string(type == kAudio ? "audio" : "event") +
                                     (direction == kInput ? " input" : " output");
            const int32 count = component.getBusCount(type, direction);
            if (count < 0 || count > kMaxBuses)
                return std::to_string(count) + " " + kind + " buses (at most " + std::to_string(kMaxBuses) + ")";
            // The cap holds for a side as well as for a bus: 64 buses of
            // 1024 channels would be gigabytes of buffers.
            int64_t side = 0;
            for (int32 i = 0; type == kAudio && i < count; ++i) {
                BusInfo bus{};
                // A bus that cannot be read counts for nothing here; readBuses skips it in the
                // same way, so it gets no channels later.
                if (component.getBusInfo(type, direction, i, bus) != kResultOk)
                    continue;
                if (bus.channelCount < 0 || bus.channelCount > kMaxChannels)
                    return std::to_string(bus.channelCount) + " channels on " + kind + " bus " + std::to_string(i) +
                           " (at most " + std::to_string(kMaxChannels) + ")";
                side += bus.channelCount;
            }
            // Two buses of kMaxChannels each pass the test per bus, but their sum is refused here.
            // The 64-bit sum cannot overflow, as at most kMaxBuses capped counts are added.
            if (side > kMaxChannels)
                return std::to_string(side) + " channels on " + kind + " buses (at most " +
                       std::to_string(kMaxChannels) + ")";
        }
    }
    return {};
}

// Common end of a failed load: logs the error, keeps the saved patch and gives the bundle back to
// the cache. A null error means that there is no further text to log. Clearing bundle_ ensures
// that a second call does not release the same load twice. Plug-in objects have to be released by
// the caller beforehand, because their code lives in the bundle.
bool NodletVST3::failInit(const char* error)
{
    if (error)
        Log::error("%s", error);
    keepSavedPatch();
    if (bundle_) {
        VST3DLLCache::instance()->release(getBundlePath());
        bundle_ = nullptr;
    }
    return false;
}

// Turns failInit into a step result so that a load step can fail in one return statement. Callers
// may pass c_str() of a temporary string, which lives until the call has returned.
HostedPluginNodlet::LoadStep NodletVST3::initFailed(const char* error)
{
    failInit(error);
    return LoadStep::Failed;
}

HostedPluginNodlet::LoadStep NodletVST3::beginLoad()
{
    Log::info("attempting to load : %s", pluginName_.c_str());
    return LoadStep::Next;
}

void NodletVST3::tellPluginFileMissing()
{
    tellUser(kMissingBundleText);
}

HostedPluginNodlet::LoadStep NodletVST3::loadCode()
{
    bool entryFailed = false;
    try {
        bundle_ = VST3DLLCache::instance()->load(getBundlePath(), entryFailed);
    } catch (...) {
        // With bundle_ null, failInit does not release a bundle that was never handed over.
        bundle_ = nullptr;
        return initFailed(("loading exception for " + getBundlePath()).c_str());
    }
    if (!bundle_)
        return initFailed(("loading failed for " + getBundlePath()).c_str());
    // Here the cache did return a bundle but its entry reported failure, so bundle_ stays set and
    // failInit releases it. The null test has to come first, as both cases may come with
    // entryFailed set.
    if (entryFailed)
        return initFailed(("loading error for " + getBundlePath()).c_str());
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletVST3::instantiate()
{
    auto getFactory = reinterpret_cast<GetPluginFactoryProc>(bundle_->function(kGetPluginFactoryName));
    if (!getFactory)
        return initFailed("no plugin factory!");
    factory_ = getFactory();
    if (!factory_)
        return initFailed(nullptr);

    Uid cid;
    // The factory wants the id in binary form while classId_ is text; text that does not parse
    // ends the load before the factory is asked for anything.
    if (!PVst3ClassId::parseRegistryString(classId_, cid))
        return initFailed(("not a class id: " + classId_).c_str());
    void* object = nullptr;
    const tresult created = factory_->createInstance(cid.tuid(), IComponent::iid.tuid(), &object);
    // Success with a null object counts as a failure too, since the later steps use component_
    // without testing it.
    if (created != kResultOk || !object) {
        Log::error("failed to create component instance : %d", created);
        return initFailed(nullptr);
    }
    component_ = static_cast<IComponent*>(object);
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletVST3::instantiateThrew(const char* what)
{
    return initFailed(("VST3: " + pluginName_ + " crashed creating its component " + what).c_str());
}

// Looks for this plug-in's own class in the factory and notes whether its version text contains
// "9.3". Without IPluginFactory2, or when no class matches, wavesVersion93_ keeps the value it
// had.
void NodletVST3::readWavesVersion()
{
    auto* factory2 = queryFrom<IPluginFactory2>(factory_);
    if (!factory2)
        return;
    const int32 count = factory2->countClasses();
    for (int32 i = 0; i < count && i < kMaxParameters; ++i) {
        PClassInfo2 info{};
        if (factory2->getClassInfo2(i, &info) != kResultOk)
            continue;
        // The factory reports the id as raw bytes, so it is converted to the registry text before
        // it can be compared with classId_.
        if (PVst3ClassId::registryString(Uid::fromBytes(info.cid)) == classId_) {
            wavesVersion93_ =
                PVst3Text::fromFixed(info.version, sizeof info.version).find("9.3") != std::string::npos;
            break;
        }
    }
    // Gives back the reference that queryFrom obtained; the loop leaves by break rather than
    // return so that this line is reached.
    factory2->release();
}

// Takes the component from created to initialized, checks its buses and opens its controller. The
// order matters: the buses are asked for only after initialize, and the optional MIDI mapping and
// unit interfaces only once openController has returned Next.
HostedPluginNodlet::LoadStep NodletVST3::identify()
{
    if (getVendor() == "Waves")
        readWavesVersion();
    audioProcessor_ = queryFrom<IAudioProcessor>(component_);
    if (!audioProcessor_) {
        Log::error("failed to get an audioprocessor for %s : %d", pluginName_.c_str(), kNoInterface);
        Log::error("Failed to create instance of %s", pluginName_.c_str());
        return LoadStep::Loaded;
    }
    // A non-zero result is a failure. The component is then released without terminate, as it was
    // never initialized, and both references go before initFailed gives up the bundle that holds
    // their code.
    if (const tresult r = component_->initialize(static_cast<IHostApplication*>(VST3Host::instance()))) {
        Log::error("component failed to initialize! : %d", r);
        audioProcessor_->release();
        audioProcessor_ = nullptr;
        component_->release();
        component_ = nullptr;
        return initFailed(nullptr);
    }
    componentInitialized_ = true;
    // A bus of no channel buffers (or too many) is refused before anything
    // else is asked of the class, as the probe refuses it.
    if (const std::string bad = busesProblem(*component_); !bad.empty()) {
        const std::string line = "VST3: " + pluginName_ + " reports " + bad + ": not loaded";
        // The plug-in's objects are released before initFailed lets go of the bundle. The message
        // is built beforehand as a local string, so it outlives both calls.
        releasePlugin();
        return initFailed(line.c_str());
    }
    if (const LoadStep opened = openController(); opened != LoadStep::Next)
        return opened;
    Log::info("VST3 loaded %s by %s", pluginName_.c_str(), getVendor().c_str());
    // A plug-in without a controller also gets here with Next, so the pointer has to be tested.
    // Either query may return null, which means that the plug-in does not offer that interface.
    if (editController_) {
        midiMapping_ = queryFrom<IMidiMapping>(editController_);
        unitInfo_ = queryFrom<IUnitInfo>(editController_);
    }
    return LoadStep::Next;
}

// Finds the controller in one of two forms: the component itself, or a separate object made by the
// factory from the id the component names. Only the separate object is initialized here, because
// the combined one already was as the component. A plug-in that names no controller goes on with
// editController_ null.
HostedPluginNodlet::LoadStep NodletVST3::openController()
{
    if ((editController_ = queryFrom<IEditController>(component_))) {
        Log::info("%s Controller is component", pluginName_.c_str());
        // passComponentState reads this flag to avoid handing an object its own state.
        controllerIsComponent_ = true;
        if (const tresult r = editController_->setComponentHandler(handler_.componentHandler())) {
            Log::error("setComponentHandler failed: %d", r);
            return LoadStep::Loaded;
        }
        return LoadStep::Next;
    }
    TUID controllerId = {};
    if (component_->getControllerClassId(controllerId) != kResultOk || Uid::fromBytes(controllerId).isZero()) {
        // A class without an edit controller still processes; the steps
        // that need one are skipped.
        Log::info("%s has no edit controller", pluginName_.c_str());
        return LoadStep::Next;
    }
    void* object = nullptr;
    if (factory_->createInstance(controllerId, IEditController::iid.tuid(), &object) != kResultOk || !object)
        return LoadStep::Loaded;
    editController_ = static_cast<IEditController*>(object);
    if (const tresult r = editController_->initialize(static_cast<IHostApplication*>(VST3Host::instance()))) {
        Log::error("controller failed to initialize! : %d", r);
        // The component was initialized earlier and needs terminate before its release, while the
        // controller's initialize failed and it is only released. Resetting componentInitialized_
        // keeps the flag in step with the component that is gone.
        component_->terminate();
        componentInitialized_ = false;
        editController_->release();
        editController_ = nullptr;
        audioProcessor_->release();
        audioProcessor_ = nullptr;
        component_->release();
        component_ = nullptr;
        return initFailed(nullptr);
    }
    controllerInitialized_ = true;
    if (const tresult r = editController_->setComponentHandler(handler_.componentHandler())) {
        Log::error("setComponentHandler failed: %d", r);
        return LoadStep::Loaded;
    }
    return LoadStep::Next;
}

// The steps build on each other: the buses give the pin counts, setup fixes the sample size, and
// the latency decides whether makePins adds an output after the audio buses.
HostedPluginNodlet::LoadStep NodletVST3::layoutBuses()
{
    readAllBuses();
    // Processing is set up for the rate and block once the buses are known.
    setUpProcessing();
    readLatency();
    makePins();
    return LoadStep::Next;
}

// readBuses appends audio pins to the current counts, so these are zeroed first; otherwise a
// second run would stack new pins on top of the old ones.
void NodletVST3::readAllBuses()
{
    setChannels(SignalSample, 0, 0);
    setChannels(SignalMIDI, 0, 0);
    setChannels(SignalMagnitude, 0, 0);
    setChannels(SignalFrequency, 0, 0);
    readBuses(kAudio, kInput);
    readBuses(kAudio, kOutput);
    readBuses(kEvent, kInput);
    readBuses(kEvent, kOutput);
}

// The plug-in tells its latency while active.
void NodletVST3::readLatency()
{
    component_->setActive(true);
    // A count of samples, never a result code: 3 is a latency like any other.
    latencySamples_ = audioProcessor_->getLatencySamples();
    component_->setActive(false);
}

// The buses' pins and the latency pin.
void NodletVST3::makePins()
{
    // The latency pin's index is the output count before the pin is added. With two audio outputs
    // and a latency of 64 samples, latencyPin_ is 2 and the module ends with three outputs; with
    // no latency the index points one past the last output and no pin exists.
    latencyPin_ = static_cast<int32_t>(getNumOutputs(SignalSample));
    if (latencySamples_ != 0) {
        latency_.store(static_cast<Sample>(latencySamples_), std::memory_order_relaxed);
        Log::info("%s adding an extra output for latency", moduleName().c_str());
        setChannels(SignalSample, getNumInputs(SignalSample), getNumOutputs(SignalSample) + 1);
    }
    allocateConnectors();
    // Has to follow setUpProcessing and readAllBuses, as it reads process32_ and the bus maps to
    // size the buffers.
    setupProcessData();
}

void NodletVST3::setUpProcessing()
{
    // The sample size is settled before the first setup, so the plug-in
    // is never set up for a size it refuses.
    if constexpr (sizeof(Sample) == sizeof(double)) {
        // A refusal sets process32_, which makeSetup, setupProcessData and allocateBusBuffers
        // read, so the size announced to the plug-in and the width of the buffers agree.
        if (audioProcessor_->canProcessSampleSize(kSample64) != kResultOk) {
            Log::error("cannot process sample64!");
            process32_ = true;
            if (audioProcessor_->canProcessSampleSize(kSample32) != kResultOk)
                Log::error("cannot process sample32!");
        }
    } else {
        process32_ = true;
        if (audioProcessor_->canProcessSampleSize(kSample32) != kResultOk)
            Log::error("cannot process sample32!");
    }
    offline_ = getDSPInfo() && getDSPInfo()->offline != 0;
    ProcessSetup setup = makeSetup();
    audioProcessor_->setupProcessing(setup);
}

// Connects component and controller and passes the component's state across before the parameters,
// MIDI tables and preset list are built.
HostedPluginNodlet::LoadStep NodletVST3::mirrorParameters()
{
    // What a patch read holds for the parameters waits for them.
    restoringPatch_ = restoringPatch_ || !lateParametersEmpty();
    connectPoints(true);
    passComponentState();
    buildParameters();
    buildMidiTables();
    buildPresetList();
    return LoadStep::Next;
}

// Brings a separate controller in line with the component by copying the component's state through
// a memory stream. A plug-in may leave either call unimplemented, so kNotImplemented is not logged
// as an error, and no failure here stops the load.
void NodletVST3::passComponentState()
{
    if (!editController_ || controllerIsComponent_)
        return;
    PVst3MemoryStream state;
    const tresult r = component_->getState(&state);
    if (r == kResultOk) {
        // getState leaves the stream positioned after the data it wrote; without the rewind the
        // controller would start reading at the end.
        state.rewind();
        const tresult s = editController_->setComponentState(&state);
        if (s != kResultOk && s != kNotImplemented)
            Log::error("setComponentState failed: %d", s);
    } else if (r != kNotImplemented) {
        Log::error("getState failed: %d", r);
    }
}

HostedPluginNodlet::LoadStep NodletVST3::completeLoad()
{
    switchEnabled(true);
    Log::info("_ccToParam count : %zu", ccToParam_.size());
    Log::info("_pbToParam count : %zu", pbToParam_.size());
    Log::info("_cpToParam count : %zu", cpToParam_.size());
    Log::info("_pcToParam count : %zu", pcToParam_.size());
    if (NodletContext* context = getContext()) {
        context->addGuiIdleListener(this);
        // Set only together with the registration, so the flag tells whether a context knows this
        // module as an idle listener.
        idleRegistered_ = true;
    }
    pinsBuilt_ = true;
    return LoadStep::Next;
}

// Activates the buses of one type and direction and gives them pins. An audio bus takes one pin
// per channel and is recorded in inputBuses_ or outputBuses_; an event bus takes a single MIDI pin
// whatever its channel count.
void NodletVST3::readBuses(int32_t type, int32_t direction)
{
    const bool audio = type == kAudio;
    const bool input = direction == kInput;
    const int32 count = std::min<int32>(component_->getBusCount(type, direction), kMaxBuses);
    const char* kind = audio ? "audio" : "event";
    const char* way = input ? "input" : "output";
    uint32_t midiPins = 0;
    for (int32 i = 0; i < count; ++i) {
        // Counted before the bus is read, so an event bus whose information fails still has its
        // pin and the pins of later buses keep matching their bus indices.
        ++midiPins;
        BusInfo bus{};
        if (const tresult r = component_->getBusInfo(type, direction, i, bus)) {
            Log::error("error while querying %s %s bus %d: %d", way, kind, i, r);
            continue;
        }
        const int32_t channels = std::clamp<int32_t>(bus.channelCount, 0, kMaxChannels);
        const std::string name = PVst3Text::toUtf8(bus.name);
        Log::info("%s %s %s bus : %d %s has  %d channels", kind, bus.busType == kAux ? "aux" : "main", way, i,
                  name.c_str(), bus.channelCount);
        if (!(bus.flags & BusInfo::kDefaultActive))
            Log::info("and is inactive by default");
        // Buses that are inactive by default are switched on as well. A refusal is only logged,
        // and the bus keeps its pins.
        if (const tresult r = component_->activateBus(type, direction, i, 1))
            Log::error("activateBus failed: %d", r);
        if (audio) {
            auto& buses = input ? inputBuses_ : outputBuses_;
            const uint32_t pins = input ? getNumInputs(SignalSample) : getNumOutputs(SignalSample);
            // The first pin is the count so far, so buses lie one after another: two stereo buses
            // become {0, 2} and {2, 2}, and the pin count grows to 2 and then 4.
            buses[static_cast<uint32_t>(i)] = BusPinRange{static_cast<int32_t>(pins), channels};
            if (input)
                setChannels(SignalSample, pins + channels, getNumOutputs(SignalSample));
            else
                setChannels(SignalSample, getNumInputs(SignalSample), pins + channels);
        } else {
            Log::info("event %s bus %d channel count: %d", way, i, bus.channelCount);
        }
    }
    if (!audio) {
        if (input)
            setChannels(SignalMIDI, midiPins, getNumOutputs(SignalMIDI));
        else
            setChannels(SignalMIDI, getNumInputs(SignalMIDI), midiPins);
    }
}

void NodletVST3::nameConnectors()
{
    // Without latency no extra pin was added, so there is nothing to name; the count test also
    // covers outputs that end before latencyPin_.
    if (static_cast<int32_t>(getNumOutputs(SignalSample)) <= latencyPin_ || latencySamples_ == 0)
        return;
    for (PinInfo& pin : outputPins())
        if (pin.type == SignalSample && pin.indexInType == latencyPin_)
            pin.name = kLatencyPinName;
}

// Describes the current DSP settings to the plug-in, with 512 samples and 44100 Hz standing in
// when there is no DSPInfo. process32_ has to be settled before the call.
ProcessSetup NodletVST3::makeSetup() const
{
    ProcessSetup setup{};
    const DSPInfo* dsp = getDSPInfo();
    setup.processMode = dsp && dsp->offline ? kOffline : kRealtime;
    setup.symbolicSampleSize = process32_ ? kSample32 : kSample64;
    setup.maxSamplesPerBlock = dsp ? static_cast<int32>(dsp->bufferSize) : 512;
    setup.sampleRate = dsp ? dsp->sampleRate : 44100.0;
    return setup;
}

// Rebuilds the record handed to the plug-in for a block. It holds raw pointers into this module's
// members, so those have to stay in place while the record is in use.
void NodletVST3::setupProcessData()
{
    offline_ = getDSPInfo() && getDSPInfo()->offline != 0;
    processData_ = ProcessData{};
    processData_.processMode = offline_ ? kOffline : kRealtime;
    processData_.symbolicSampleSize = process32_ ? kSample32 : kSample64;
    processData_.numSamples = getDSPInfo() ? static_cast<int32>(getDSPInfo()->bufferSize) : 0;
    // The maps are ordered by bus index, so the last key plus one is the bus count. If buses 0 and
    // 2 were read but 1 was not, the count is 3 and the loop below adds bus 1 with no channels;
    // emplace leaves the existing entries alone.
    processData_.numInputs = inputBuses_.empty() ? 0 : static_cast<int32>(inputBuses_.rbegin()->first + 1);
    processData_.numOutputs = outputBuses_.empty() ? 0 : static_cast<int32>(outputBuses_.rbegin()->first + 1);
    // A bus whose information could not be read takes part with no channels.
    for (int32 i = 0; i < processData_.numInputs; ++i)
        inputBuses_.emplace(static_cast<uint32_t>(i), BusPinRange{0, 0});
    for (int32 i = 0; i < processData_.numOutputs; ++i)
        outputBuses_.emplace(static_cast<uint32_t>(i), BusPinRange{0, 0});
    allocateBusBuffers();
    processContext_ = ProcessContext{};
    processData_.inputParameterChanges = &inputParameterChanges_;
    processData_.outputParameterChanges = &outputParameterChanges_;
    processData_.inputEvents = &inputEvents_;
    processData_.outputEvents = &outputEvents_;
    processData_.processContext = &processContext_;
}

void NodletVST3::freeBusBuffers()
{
    inputBusBuffers_.clear();
    outputBusBuffers_.clear();
    inputChannelPointers_.clear();
    outputChannelPointers_.clear();
    sampleStore_.clear();
    sampleStore_.shrink_to_fit();
    // These pointed into the vectors cleared above and would dangle if they were kept.
    processData_.inputs = nullptr;
    processData_.outputs = nullptr;
}

// Lays the channels of both directions out in one block of memory and builds the pointer tables
// the plug-in reads. The bus maps need an entry for each index below numInputs and numOutputs,
// which setupProcessData provides, because the lookup with at() throws on a gap.
void NodletVST3::allocateBusBuffers()
{
    freeBusBuffers();
    const size_t block = getDSPInfo() ? getDSPInfo()->bufferSize : 0;
    const size_t width = process32_ ? sizeof(float) : sizeof(double);
    size_t channels = 0;
    for (const auto& [index, bus] : inputBuses_)
        channels += static_cast<size_t>(bus.channelCount);
    for (const auto& [index, bus] : outputBuses_)
        channels += static_cast<size_t>(bus.channelCount);
    // With stereo in, stereo out, 512 samples and 32-bit floats this is 4 * 512 * 4 + 64 = 8256
    // bytes. The channels start at 0, 2048, 4096 and 6144.
    sampleStore_.assign(channels * block * width + 64, 0);
    uint8_t* next = sampleStore_.data();
    auto build = [&](const std::map<uint32_t, BusPinRange>& buses, int32 count, std::vector<AudioBusBuffers>& out,
                     std::vector<void*>& pointers) {
        out.assign(static_cast<size_t>(count), AudioBusBuffers{});
        size_t total = 0;
        for (const auto& [index, bus] : buses)
            total += static_cast<size_t>(bus.channelCount);
        // The additional entry keeps the table from being empty, so a direction with buses but no
        // channels still gets a valid table address.
        pointers.assign(total + 1, nullptr);
        size_t at = 0;
        for (int32 i = 0; i < count; ++i) {
            const BusPinRange& bus = buses.at(static_cast<uint32_t>(i));
            out[static_cast<size_t>(i)].numChannels = bus.channelCount;
            // The table is filled after its address is taken, which works because pointers has its
            // final size and does not reallocate. The same address serves both sample widths;
            // symbolicSampleSize tells the plug-in which one applies.
            out[static_cast<size_t>(i)].channelBuffers64 = reinterpret_cast<Sample64**>(pointers.data() + at);
            for (int32 c = 0; c < bus.channelCount; ++c) {
                pointers[at++] = next;
                next += block * width;
            }
        }
    };
    // next is captured by reference, so the output channels carry on where the input channels
    // ended and the two never overlap.
    build(inputBuses_, processData_.numInputs, inputBusBuffers_, inputChannelPointers_);
    build(outputBuses_, processData_.numOutputs, outputBusBuffers_, outputChannelPointers_);
    processData_.inputs = inputBusBuffers_.empty() ? nullptr : inputBusBuffers_.data();
    processData_.outputs = outputBusBuffers_.empty() ? nullptr : outputBusBuffers_.data();
    processData_.symbolicSampleSize = process32_ ? kSample32 : kSample64;
    processData_.numSamples = static_cast<int32>(block);
}

} // namespace tarvik
