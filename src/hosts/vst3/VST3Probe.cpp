#include "hosts/vst3/VST3Probe.h"

#include "hosts/common/ProbeReport.h"

#include "hosts/vst3/NodletVST3.h"
#include "hosts/vst3/NodletVST3EventList.h"
#include "hosts/vst3/NodletVST3ParameterChanges.h"
#include "hosts/vst3/VST3DLLCache.h"
#include "hosts/vst3/VST3Host.h"
#include "hosts/vst3/VST3LoadingException.h"
#include "platform/bundle/PBundleCode.h"
#include "platform/vst3/PVst3ClassId.h"
#include "platform/vst3/PVst3Interfaces.h"
#include "platform/vst3/PVst3MemoryStream.h"
#include "platform/vst3/PVst3Text.h"
#include "util/Log.h"

#include <algorithm>
#include <vector>

namespace tarvik {

using namespace vst3;

namespace {

template <typename I>
I* probeInterface(FUnknown* object)
{
    void* out = nullptr;
    return object && object->queryInterface(I::iid.tuid(), &out) == kResultOk ? static_cast<I*>(out) : nullptr;
}

// What the probe made of one class, terminated and released in reverse
// order however the trial ends.
struct ClassTrial {
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    bool componentStarted = false;
    bool controllerStarted = false;
    bool controllerIsComponent = false;
    bool active = false;

    ClassTrial() = default;
    ClassTrial(const ClassTrial&) = delete;
    ClassTrial& operator=(const ClassTrial&) = delete;
    ~ClassTrial()
    {
        if (active)
            component->setActive(false);
        if (controller) {
            if (controllerStarted && !controllerIsComponent)
                controller->terminate();
            controller->release();
        }
        if (processor)
            processor->release();
        if (component) {
            if (componentStarted)
                component->terminate();
            component->release();
        }
    }
};

[[noreturn]] void refuse(const VST3ClassRecord& r, const std::string& what)
{
    throw VST3LoadingException(r.name + " reports " + what + ": not offered");
}

[[noreturn]] void fail(const VST3ClassRecord& r, const char* step, tresult result)
{
    throw VST3LoadingException(r.name + " failed " + step + ": " + std::to_string(result));
}

void openController(const VST3ClassRecord& r, IPluginFactory& factory, ClassTrial& t)
{
    if ((t.controller = probeInterface<IEditController>(t.component))) {
        t.controllerIsComponent = true;
    } else {
        TUID id = {};
        void* object = nullptr;
        if (t.component->getControllerClassId(id) != kResultOk || Uid::fromBytes(id).isZero() ||
            factory.createInstance(id, IEditController::iid.tuid(), &object) != kResultOk || !object)
            return;
        t.controller = static_cast<IEditController*>(object);
        if (const tresult result = t.controller->initialize(static_cast<IHostApplication*>(VST3Host::instance())))
            fail(r, "to initialize its controller", result);
        t.controllerStarted = true;
    }
    const int32 parameters = t.controller->getParameterCount();
    if (parameters < 0 || parameters > NodletVST3::kMaxParameters)
        refuse(r, std::to_string(parameters) + " parameters (at most " + std::to_string(NodletVST3::kMaxParameters) +
                      ")");
}

// The component's state, handed to a controller of its own as a module does.
void passState(ClassTrial& t)
{
    PVst3MemoryStream state;
    if (t.component->getState(&state) != kResultOk || !t.controller || t.controllerIsComponent)
        return;
    state.rewind();
    t.controller->setComponentState(&state);
}

// The channels of the component's audio buses in one direction, each
// within the bounds the counts were checked against.
std::vector<int32> busChannels(IComponent& component, int32 direction)
{
    std::vector<int32> channels(
        static_cast<size_t>(std::clamp<int32>(component.getBusCount(kAudio, direction), 0, NodletVST3::kMaxBuses)));
    for (size_t i = 0; i < channels.size(); ++i) {
        BusInfo bus{};
        if (component.getBusInfo(kAudio, direction, static_cast<int32>(i), bus) == kResultOk)
            channels[i] = std::clamp<int32>(bus.channelCount, 0, NodletVST3::kMaxChannels);
    }
    return channels;
}

// One silent block of 256 samples at 44.1 kHz through every bus.
void runOneBlock(ClassTrial& t)
{
    constexpr int32 kFrames = 256;
    const int32 size = t.processor->canProcessSampleSize(kSample32) == kResultOk ? kSample32 : kSample64;
    ProcessSetup setup{kRealtime, size, kFrames, 44100.0};
    t.processor->setupProcessing(setup);
    t.component->setActive(true);
    t.active = true;
    t.processor->setProcessing(true);

    std::vector<int32> channels = busChannels(*t.component, kInput);
    const auto ins = static_cast<int32>(channels.size());
    const std::vector<int32> outputs = busChannels(*t.component, kOutput);
    channels.insert(channels.end(), outputs.begin(), outputs.end());
    size_t total = 0;
    for (const int32 n : channels)
        total += static_cast<size_t>(n);
    // Room for doubles serves either sample size.
    std::vector<double> silence(total * kFrames, 0.0);
    std::vector<void*> pointers(total);
    std::vector<AudioBusBuffers> buses(channels.size());
    for (size_t b = 0, next = 0; b < channels.size(); ++b) {
        buses[b].numChannels = channels[b];
        buses[b].silenceFlags = 0;
        buses[b].channelBuffers64 = reinterpret_cast<Sample64**>(pointers.data() + next);
        for (int32 c = 0; c < channels[b]; ++c, ++next)
            pointers[next] = silence.data() + next * kFrames;
    }
    NodletVST3EventList inEvents, outEvents;
    NodletVST3ParameterChanges inChanges, outChanges;
    ProcessContext context{};
    context.sampleRate = 44100.0;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = size;
    data.numSamples = kFrames;
    data.numInputs = ins;
    data.numOutputs = static_cast<int32>(outputs.size());
    data.inputs = buses.data();
    data.outputs = buses.data() + ins;
    data.inputParameterChanges = &inChanges;
    data.outputParameterChanges = &outChanges;
    data.inputEvents = &inEvents;
    data.outputEvents = &outEvents;
    data.processContext = &context;
    t.processor->process(data);
    t.processor->setProcessing(false);
}

// Creates and starts the class as a module would, then runs one block:
// whatever crashes or hangs there does so in the probe program.
void tryClass(const VST3ClassRecord& r, IPluginFactory& factory)
{
    Uid cid;
    if (!PVst3ClassId::parseRegistryString(r.classId, cid))
        throw VST3LoadingException("not a class id: " + r.classId);
    ClassTrial t;
    void* object = nullptr;
    if (const tresult result = factory.createInstance(cid.tuid(), IComponent::iid.tuid(), &object);
        result != kResultOk || !object)
        fail(r, "to create its component", result);
    t.component = static_cast<IComponent*>(object);
    if (const tresult result = t.component->initialize(static_cast<IHostApplication*>(VST3Host::instance())))
        fail(r, "to initialize its component", result);
    t.componentStarted = true;
    if (const std::string bad = NodletVST3::busesProblem(*t.component); !bad.empty())
        refuse(r, bad);
    openController(r, factory, t);
    passState(t);
    if ((t.processor = probeInterface<IAudioProcessor>(t.component)))
        runOneBlock(t);
    Log::info("%s created and ran one block", r.name.c_str());
}

} // namespace

// The factory's audio module classes, as records.
void VST3Probe::readClasses(IPluginFactory& factory, const std::string& path, std::vector<VST3ClassRecord>& out)
{
    PFactoryInfo info{};
    factory.getFactoryInfo(&info);
    const std::string vendor = PVst3Text::fromFixed(info.vendor, sizeof info.vendor);
    Log::info("Factory Info, vendor = %s url = %s email = %s", vendor.c_str(),
              PVst3Text::fromFixed(info.url, sizeof info.url).c_str(),
              PVst3Text::fromFixed(info.email, sizeof info.email).c_str());
    const int32 classes = std::clamp<int32>(factory.countClasses(), 0, kMaxClasses);
    auto* factory2 = probeInterface<IPluginFactory2>(&factory);
    for (int32 i = 0; i < classes; ++i) {
        VST3ClassRecord r;
        r.bundlePath = path;
        r.vendor = vendor;
        if (factory2) {
            PClassInfo2 c{};
            if (factory2->getClassInfo2(i, &c) != kResultOk)
                continue;
            const std::string category = PVst3Text::fromFixed(c.category, sizeof c.category);
            if (category != kVstAudioEffectClass)
                continue;
            r.name = PVst3Text::fromFixed(c.name, sizeof c.name);
            r.classId = PVst3ClassId::registryString(Uid::fromBytes(c.cid));
            const std::string sub = PVst3Text::fromFixed(c.subCategories, sizeof c.subCategories);
            r.instrument = sub.find("Instrument") != std::string::npos ? 1 : 0;
            r.simpleMode = (c.classFlags & kSimpleModeSupported) ? 1 : 0;
            Log::info("Class Info2 %d: name = %s category = %s subcategories = %s version = %s sdkversion = %s cid = %s",
                      i, r.name.c_str(), category.c_str(), sub.c_str(),
                      PVst3Text::fromFixed(c.version, sizeof c.version).c_str(),
                      PVst3Text::fromFixed(c.sdkVersion, sizeof c.sdkVersion).c_str(), r.classId.c_str());
            if (r.simpleMode)
                Log::info("Simple mode supported");
        } else {
            PClassInfo c{};
            if (factory.getClassInfo(i, &c) != kResultOk)
                continue;
            const std::string category = PVst3Text::fromFixed(c.category, sizeof c.category);
            if (category != kVstAudioEffectClass)
                continue;
            r.name = PVst3Text::fromFixed(c.name, sizeof c.name);
            r.classId = PVst3ClassId::registryString(Uid::fromBytes(c.cid));
            Log::info("Class Info %d: name = %s category = %s cid = %s", i, r.name.c_str(), category.c_str(),
                      r.classId.c_str());
        }
        out.push_back(r);
    }
    if (factory2)
        factory2->release();
}

void VST3Probe::queryBundle(const std::string& path, std::vector<VST3ClassRecord>& out, bool tryClasses)
{
    VST3DLLCache& cache = *VST3DLLCache::instance();
    bool entryFailed = false;
    PBundleCode* code = nullptr;
    try {
        code = cache.load(path, entryFailed);
    } catch (...) {
        throw VST3LoadingException(path + " caused an error while loading");
    }
    if (!code)
        throw VST3LoadingException("loading failed for " + path);
    struct Release {
        VST3DLLCache& cache;
        const std::string& path;
        ~Release() { cache.release(path); }
    } release{cache, path};
    if (entryFailed)
        throw VST3LoadingException("loading error for " + path);
    auto getFactory = reinterpret_cast<GetPluginFactoryProc>(code->function(kGetPluginFactoryName));
    if (!getFactory)
        throw VST3LoadingException("no plugin factory! in " + path);
    IPluginFactory* factory = getFactory();
    if (!factory)
        return;
    struct ReleaseFactory {
        IPluginFactory* factory;
        ~ReleaseFactory() { factory->release(); }
    } releaseFactory{factory};
    const size_t first = out.size();
    readClasses(*factory, path, out);
    if (!tryClasses)
        return;
    try {
        for (size_t i = first; i < out.size(); ++i)
            tryClass(out[i], *factory);
    } catch (...) {
        out.resize(first);
        throw;
    }
}

void VST3Probe::report(const std::string& candidate, ProbeReport& report)
{
    std::vector<VST3ClassRecord> records;
    queryBundle(candidate, records, true);
    for (const VST3ClassRecord& r : records)
        report.record(r.line());
}

} // namespace tarvik
