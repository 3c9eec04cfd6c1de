#include "hosts/vst2/NodletVST.h"

#include "hosts/common/CallGuard.h"
#include "hosts/vst2/VSTDLLCache.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/groups/NodletGroup.h"
#include "model/sync/SyncSourceManager.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "platform/bundle/PBundleCode.h"
#include "platform/folders/Folders.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace tarvik {

using namespace vst2;

int64_t NodletVST::loadingUniqueId = 0;
std::string NodletVST::loadingBundlePath;

namespace {

// The signed decimal number at the start of the text; 0 without one.
int64_t leadingNumber(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < (INT64_MAX - 9) / 10; ++i)
        n = n * 10 + (text[i] - '0');
    return negative ? -n : n;
}

} // namespace

NodletVST::NodletVST(const std::string& typeIdentifier, const std::string& name, const std::string& vendorName,
                     const std::string& path)
    : HostedPluginNodlet(typeIdentifier, name, vendorName, path, "VST: ")
{
    guiType = GUIGeneric;
    auto* option = new Parameter(this, kOptionNotesOff, "Send Notes Off On Processing Changes", true, 0, false);
    if (!addParameter(option))
        delete option;
}

NodletVST::~NodletVST()
{
    Log::info("%s dtor in", getName().c_str());
    if (NodletContext* context = getContext()) {
        if (registeredSource && context->getSyncSourceManager())
            context->getSyncSourceManager()->removeSource(this);
        if (registeredClock)
            context->removePostClockListener(this);
        if (opened) {
            context->removeGuiIdleListener(this);
            context->removeNonGuiIdleListener(this);
        }
    }
    if (opened) {
        // A plug-in that was never resumed, or suspended by stop, is not
        // suspended twice.
        if (resumed)
            dispatch(effMainsChanged, 0, 0);
        if (ParameterPool::exists())
            ParameterPool::instance()->unregisterSource(this);
    }
    closeEffect();
    problems_.flush();
    Log::info("%s dtor out", getName().c_str());
}

void NodletVST::closeEffect()
{
    if (effect) {
        effect->resvd2 = 0;
        effect->resvd1 = 0;
        dispatch(effClose);
        effect = nullptr;
    }
    if (bundle) {
        VSTDLLCache::instance()->release(bundlePath);
        bundle = nullptr;
    }
    opened = false;
}

void NodletVST::setIOConfig(bool use, int32_t inputs, int32_t outputs)
{
    usesIOConfig = use;
    configInputs = inputs;
    configOutputs = outputs;
}

intptr_t NodletVST::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, bool rethrow, float opt)
{
    if (!effect || !dispatcherFn)
        return 0;
    intptr_t result = 0;
    vst2::AEffect* e = effect;
    vst2::DispatcherProc fn = dispatcherFn;
    if (CallGuard::run([&] { result = fn(e, opcode, index, value, ptr, opt); }))
        return result;
    if (isProcessingThread()) {
        char text[ProblemReporter::kTextBytes];
        std::snprintf(text, sizeof text, "crashed on %s with %d %ld %p %g", effectOpcodeName(opcode), index,
                      static_cast<long>(value), ptr, static_cast<double>(opt));
        problems_.reportFromProcessing(true, text);
    } else {
        std::ostringstream text;
        text << "crashed on " << effectOpcodeName(opcode) << " with " << index << " " << value << " " << ptr
             << " " << opt;
        problems_.report(true, text.str());
    }
    if (rethrow)
        throw std::runtime_error("plug-in call failed");
    return 0;
}

float NodletVST::getParameterValue(int32_t index)
{
    if (!effect || !getParameterFn)
        return 0.0f;
    float value = 0.0f;
    if (CallGuard::run([&] { value = getParameterFn(effect, index); }))
        return value;
    reportProblem(true, "crashed on getParameter " + std::to_string(index));
    return 0.0f;
}

void NodletVST::setPlugParameter(int32_t index, float value)
{
    if (!effect || !setParameterFn)
        return;
    if (CallGuard::run([&] { setParameterFn(effect, index, value); }))
        return;
    if (isProcessingThread()) {
        char text[ProblemReporter::kTextBytes];
        std::snprintf(text, sizeof text, "crashed on setParameter %d for val %g", index, static_cast<double>(value));
        problems_.reportFromProcessing(true, text);
    } else {
        std::ostringstream text;
        text << "crashed on setParameter " << index << " for val " << value;
        problems_.report(true, text.str());
    }
}

void NodletVST::reportProblem(bool show, const char* text)
{
    if (isProcessingThread())
        problems_.reportFromProcessing(show, text);
    else
        problems_.report(show, text);
}

void NodletVST::reportProblem(bool show, const std::string& text)
{
    if (isProcessingThread())
        problems_.reportFromProcessing(show, text.c_str());
    else
        problems_.report(show, text);
}

void NodletVST::hostLine(bool error, const char* format, ...)
{
    char line[ProblemReporter::kTextBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (isProcessingThread())
        error ? problems_.errorLineFromProcessing(line) : problems_.infoLineFromProcessing(line);
    else
        Log::write(error ? Log::Level::Error : Log::Level::Info, line);
}

bool NodletVST::failLoad(const std::string& errorLine)
{
    if (!errorLine.empty())
        Log::error("%s", errorLine.c_str());
    if (effect)
        effect->resvd1 = 0;
    effect = nullptr;
    if (bundle) {
        VSTDLLCache::instance()->release(bundlePath);
        bundle = nullptr;
    }
    guiType = GUINone;
    allocateConnectors();
    return false;
}

bool NodletVST::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    dspInfo = dsp;
    loadingUniqueId = 0;
    loadingBundlePath = bundlePath;

    if (!wrap_FileExists(bundlePath) && !wrap_FileExists(bundlePath)) {
        InstanceEvent event(InstanceEvent::ErrorMessage, uid);
        event.setLongText("Plugin found in VST cache but not on disk!\nPlease rescan your plugins and retry!");
        postEvent(event.kind, &event);
        setChannels(SignalMagnitude, 0, 0);
        setChannels(SignalFrequency, 0, 0);
        guiType = GUINone;
        allocateConnectors();
        return false;
    }

    loadingUniqueId = leadingNumber(typeId);
    if (hasProperty("uniqueID") && getProperty("uniqueID") != typeId)
        loadingUniqueId = leadingNumber(getProperty("uniqueID"));

    bundle = VSTDLLCache::instance()->load(bundlePath);
    if (!bundle)
        return failLoad("");
    EntryProc entry = reinterpret_cast<EntryProc>(bundle->function("VSTPluginMain"));
    hasVSTPluginMain = entry != nullptr;
    if (!entry)
        entry = reinterpret_cast<EntryProc>(bundle->function("main"));
    if (!entry)
        return failLoad("VST: " + bundlePath + " exports neither VSTPluginMain nor main");

    AEffect* made = nullptr;
    char what[200] = {};
    if (!CallGuard::run([&] { made = entry(&NodletVST::hostCallback); }, what, sizeof what))
        return failLoad("VST: " + displayName + " crashed in its entry point " + what);
    effect = made;
    if (!effect) {
        setProperty("uniqueID", "0");
        return failLoad("VSTPluginMain returned 0?!?");
    }
    dispatcherFn = effect->dispatcher;
    getParameterFn = effect->getParameter;
    setParameterFn = effect->setParameter;
    processFn = effect->process;
    processReplacingFn = effect->processReplacing;
    processDoubleReplacingFn = effect->processDoubleReplacing;
    effect->resvd1 = reinterpret_cast<intptr_t>(this);
    setProperty("uniqueID", std::to_string(effect->uniqueID));
    guiType = (effect->flags & effFlagsHasEditor) ? GUIOwn : effect->numParams < 1 ? GUINone : GUIGeneric;

    // Plug-ins entered through the older "main" answer effIdentify with
    // 'NvEf' or, as the ones Linux distributions ship do, with 0.
    auto identified = [this] {
        const intptr_t answer = dispatch(effIdentify);
        return answer == kIdentifyAnswer || answer == 0;
    };
    if (effect->magic != kEffectMagic || !dispatcherFn || (!hasVSTPluginMain && !identified()))
        return failLoad("pEffect is 0 or not the kind we expect");
    {
        std::ostringstream bad;
        if (effect->numInputs < 0 || effect->numInputs > kMaxChannels || effect->numOutputs < 0 ||
            effect->numOutputs > kMaxChannels)
            bad << effect->numInputs << " inputs and " << effect->numOutputs << " outputs (at most "
                << kMaxChannels << " each)";
        else if (effect->numParams < 0 || effect->numParams > kMaxParameters)
            bad << effect->numParams << " parameters (at most " << kMaxParameters << ")";
        else if (effect->numPrograms < 0 || effect->numPrograms > kMaxPrograms)
            bad << effect->numPrograms << " programs (at most " << kMaxPrograms << ")";
        if (!bad.str().empty()) {
            std::string line = "VST: " + displayName + " reports " + bad.str() + ": not loaded";
            closeEffect();
            return failLoad(line);
        }
    }
    Log::info("VST loaded %s by %s", displayName.c_str(), vendor.c_str());

    const double rate = dspInfo ? dspInfo->sampleRate : 44100.0;
    const uint32_t block = dspInfo ? dspInfo->bufferSize : 256;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, false, static_cast<float>(rate));
    dispatch(effSetBlockSize, 0, static_cast<intptr_t>(block));

    // A plug-in without replacing processing runs through its accumulating
    // function, which exists only in 32 bits.
    accumulating = !(effect->flags & effFlagsCanReplacing) && processFn;
    if (sizeof(Sample) == sizeof(double) && processDoubleReplacingFn && !accumulating) {
        if (dispatch(effSetProcessPrecision, 0, kVstProcessPrecision64) == 1) {
            char product[512] = {};
            dispatch(effGetProductString, 0, 0, product);
            product[sizeof product - 1] = 0;
            int32_t disabled = 0;
            readConfigIntValue(vendor + "." + product + ".disablevstdoubleprecision", disabled);
            if (disabled == 1) {
                processDoubleReplacingFn = nullptr;
                Log::info("double precision processing disabled");
            }
        } else {
            processDoubleReplacingFn = nullptr;
        }
    } else {
        processDoubleReplacingFn = nullptr;
    }

    hostTimeInfo = std::make_unique<VstTimeInfo>();
    std::memset(hostTimeInfo.get(), 0, sizeof(VstTimeInfo));
    hostTimeInfo->sampleRate = rate;
    hostTimeInfo->nanoSeconds = static_cast<double>(PHostTimeNanos());
    hostTimeInfo->tempo = 120.0;
    hostTimeInfo->timeSigNumerator = 4;
    hostTimeInfo->timeSigDenominator = 4;
    hostTimeInfo->flags = kVstNanosValid | kVstTempoValid | kVstTimeSigValid;
    currentTempo = 120.0f;

    dispatch(effMainsChanged, 0, 1);
    dispatch(effMainsChanged, 0, 0);

    if (effect->uniqueID == fourCC('p', 'l', 'a', 'y') || effect->uniqueID == fourCC('v', 's', 'e', 'p'))
        usesIOConfig = false;
    bool configured = false;
    if (usesIOConfig) {
        Log::info("uses IO Config");
        configured = trySpeakerArrangements();
        if (configured)
            Log::info("ioConfig successful with %u ins %u outs", getNumInputs(SignalSample),
                      getNumOutputs(SignalSample));
        else
            Log::error("ioConfig failed reverting to %d ins %d outs", effect->numInputs, effect->numOutputs);
        usesIOConfig = configured;
    }
    if (!configured) {
        Log::info("No io config using %d ins %d outs", effect->numInputs, effect->numOutputs);
        setChannels(SignalSample, static_cast<uint32_t>(effect->numInputs),
                    static_cast<uint32_t>(effect->numOutputs));
    }

    const intptr_t vendorVersion = dispatch(effGetVendorVersion);
    const intptr_t vstVersion = dispatch(effGetVstVersion);
    const intptr_t tail = dispatch(effGetTailSize);
    std::ostringstream loaded;
    loaded << "VSTPlugin(" << bundlePath << ") name(" << displayName << ") version(" << vendorVersion
           << ") loaded using VST version " << vstVersion << " latency: " << effect->initialDelay;
    if (tail > 1)
        loaded << " tail size: " << tail;
    Log::info("%s", loaded.str().c_str());
    tailSize = static_cast<int32_t>(tail);
    latency = static_cast<float>(effect->initialDelay);

    numPlugParameters = effect->numParams;
    Log::info("%s with %d parameters", getName().c_str(), numPlugParameters);

    auto canDo = [this](const char* what) { return dispatch(effCanDo, 0, 0, const_cast<char*>(what)) > 0; };
    canSendVstEvents = canDo("sendVstEvents");
    canSendVstMidiEvent = canDo("sendVstMidiEvent");
    canSendVstMidiEventWithPorts = canDo("sendVstMidiEventWithPorts");
    canSendVstTimeInfo = canDo("sendVstTimeInfo");
    canReceiveVstEvents = canDo("receiveVstEvents");
    canReceiveVstMidiEvent = canDo("receiveVstMidiEvent");
    canReceiveVstMidiEventWithPorts = canDo("receiveVstMidiEventWithPorts");
    canReceiveVstTimeInfo = canDo("receiveVstTimeInfo");

    uint32_t midiIns = 0, midiOuts = 0;
    if (canReceiveVstMidiEvent || (effect->flags & effFlagsIsSynth))
        midiIns = 1;
    if (canSendVstMidiEvent) {
        Log::info("CanDo - sendVstMidiEvent");
        midiOuts = 1;
    }
    if (canSendVstMidiEventWithPorts)
        midiOuts = 16;
    if (canReceiveVstMidiEventWithPorts)
        midiIns = 16;
    if (canSendVstTimeInfo) {
        if (vendor == "Native Instruments Software Synthesis GmbH" || vendor == "Native Instruments GmbH" ||
            vendor == "Plug and Mix") {
            Log::info("can't really do sendVstTimeInfo so turning it off");
            canSendVstTimeInfo = false;
        } else {
            capabilityFlags |= FlagSyncSource;
            if (context && context->getSyncSourceManager()) {
                context->getSyncSourceManager()->addSource(this);
                registeredSource = true;
            }
        }
    }
    if (canReceiveVstTimeInfo)
        capabilityFlags |= FlagSyncable;
    if (hasFlags(FlagSyncSource | FlagSyncable)) {
        setOwnSource(this);
        setOwnListener(this);
    }

    try {
        listPrograms();
    } catch (...) {
        // The last program selection of the listing threw: already reported.
        closeEffect();
        return failLoad("");
    }

    hostEventsStorage.reset(new uint8_t[eventsRecordBytes(kMaxEvents)]());
    hostEvents = reinterpret_cast<VstEvents*>(hostEventsStorage.get());
    hostMidiEvents.reset(new VstMidiEvent[kMaxEvents]());
    dispatch(effKeysRequired);
    opened = true;

    if (numPlugParameters == 0x7FFF) {
        reportProblem(true, "doesnt initialize variables and expect it to works?!");
        numPlugParameters = 0;
    }
    if (typeId.find("1836019532") == std::string::npos)
        for (const auto& [index, value] : pendingParameterValues)
            if (index >= 0 && index < numPlugParameters)
                setPlugParameter(index, value);
    createPluginParameters(0, numPlugParameters, false);
    parametersCreated = true;
    applyLateParameters(*this, false);

    pluginOutputs = getNumOutputs(SignalSample);
    uint32_t sampleOuts = pluginOutputs;
    if (latency > 0) {
        Log::info("%s adding an extra output for latency", getName().c_str());
        ++sampleOuts;
    }
    if (midiIns == 0 && wantsMidi) {
        canReceiveVstMidiEvent = true;
        midiIns = 1;
    }
    setChannels(SignalSample, getNumInputs(SignalSample), sampleOuts);
    setChannels(SignalMIDI, midiIns, midiOuts);
    allocateConnectors();
    allocatePluginBuffers();
    nameLatencyPin();
    loadingFinished = true;

    for (uint32_t i = 0; i < pluginOutputs; ++i)
        dispatch(effConnectOutput, static_cast<int32_t>(i), 0);
    for (uint32_t i = 0; i < getNumInputs(SignalSample); ++i)
        dispatch(effConnectInput, static_cast<int32_t>(i), 0);
    updatePins();
    if (context) {
        if (canSendVstTimeInfo || outputPins.empty()) {
            context->addPostClockListener(this);
            registeredClock = true;
        }
        context->addNonGuiIdleListener(this);
        context->addGuiIdleListener(this);
    }
    parameterChanged(kOptionNotesOff, getParameter(kOptionNotesOff));
    return true;
}

bool NodletVST::trySpeakerArrangements()
{
    VstSpeakerArrangement in{}, out{};
    auto set = [](VstSpeakerArrangement& a, int32_t type, int32_t channels) {
        std::memset(&a, 0, sizeof a);
        a.type = type;
        a.numChannels = channels;
    };
    auto send = [&] { return dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out); };
    if (configInputs < 0 || configInputs > kMaxChannels || configOutputs < 0 || configOutputs > kMaxChannels)
        return false;
    bool ok = false;
    if (effect->numInputs > 0) {
        auto first = [&](VstSpeakerArrangement& a, int32_t n, bool output) {
            if (n == 1)
                set(a, kSpeakerArrMono, 1);
            else if (n == 6)
                set(a, kSpeakerArr51, 6);
            else if (n == 8)
                set(a, output ? kSpeakerArr71Music : kSpeakerArrStereo, 8);
            else
                set(a, kSpeakerArrStereo, n);
        };
        first(in, configInputs, false);
        first(out, configOutputs, true);
        ok = send() != 0;
        if (!ok) {
            if (in.numChannels == 6)
                set(in, kSpeakerArrStereo, 6);
            if (out.numChannels == 6 || out.numChannels == 8)
                set(out, kSpeakerArrStereo, out.numChannels);
            ok = send() == 1;
        }
        if (ok)
            setChannels(SignalSample, static_cast<uint32_t>(configInputs), static_cast<uint32_t>(configOutputs));
        return ok;
    }
    set(in, kSpeakerArrEmpty, 0);
    if (configOutputs == 1) {
        set(out, kSpeakerArrMono, 1);
        ok = send() == 1;
    } else if (configOutputs == 6) {
        set(out, kSpeakerArr51, 6);
        ok = send() != 0;
        if (!ok) {
            set(out, kSpeakerArrStereo, 6);
            ok = send() == 1;
        }
    } else {
        set(out, kSpeakerArrStereo, configOutputs);
        ok = send() == 1;
    }
    if (ok)
        setChannels(SignalSample, 0, static_cast<uint32_t>(configOutputs));
    return ok;
}

void NodletVST::listPrograms()
{
    const int32_t numPrograms = effect->numPrograms;
    int32_t categories = static_cast<int32_t>(dispatch(effGetNumProgramCategories));
    if (categories == 0 && hasVSTPluginMain)
        categories = 1;
    const bool hasCurrent = numPrograms > 0;
    const intptr_t current = hasCurrent ? dispatch(effGetProgram) : 0;
    std::vector<std::string> names;
    char name[128];
    int32_t index = 0;
    auto byProgram = [&]() -> bool {
        try {
            dispatch(effSetProgram, 0, index, nullptr, true);
            dispatch(effGetProgramName, 0, 0, name, true);
            return true;
        } catch (...) {
            return false;
        }
    };
    if (categories > 0) {
        for (int32_t c = 0; c < categories && c < kMaxPrograms; ++c) {
            while (index < numPrograms) {
                std::memset(name, 0, sizeof name);
                if (dispatch(effGetProgramNameIndexed, index, c, name) != 1) {
                    std::memset(name, 0, sizeof name);
                    if (!byProgram())
                        break;
                }
                name[sizeof name - 1] = 0;
                if (!name[0])
                    break;
                names.emplace_back(name);
                ++index;
            }
        }
    } else if (categories == 0) {
        while (index < numPrograms) {
            std::memset(name, 0, sizeof name);
            if (!byProgram())
                break;
            name[sizeof name - 1] = 0;
            if (!name[0])
                break;
            names.emplace_back(name);
            ++index;
        }
    }
    Parameter* preset = getParameter(ParamPresetNumber);
    if (preset) {
        preset->clearChoices();
        preset->addChoices(names);
        refreshParameterRange(preset);
    }
    if (hasCurrent)
        dispatch(effSetProgram, 0, current, nullptr, true);
    Log::info("Presets: %d", index);
    if (preset) {
        preset->setVisible(index > 0);
        preset->setRemote(index > 0);
        if (index > 0) {
            preset->setMax(index - 1);
            hasPrograms = true;
        }
    }
}

void NodletVST::createPluginParameters(int32_t first, int32_t count, bool announce)
{
    const intptr_t vstVersion = dispatch(effGetVstVersion);
    for (int32_t j = first; j < first + count; ++j) {
        char name[128] = {};
        dispatch(effGetParamName, j, 0, name);
        name[sizeof name - 1] = 0;
        const intptr_t automatable = dispatch(effCanBeAutomated, j, 0);
        const std::string text(name);
        const bool hidden = isHiddenParameterName(text) || (vstVersion > 0 && automatable != 1);
        const bool existed = getParameter(j) != nullptr;
        Parameter* p = addPluginParameter(j, text, getParameterValue(j), hidden);
        if (announce && p && !existed) {
            ParameterPool::instance()->registerParameter(p);
            refreshWindow(j);
        }
    }
}

void NodletVST::allocatePluginBuffers()
{
    freePluginBuffers();
    const size_t block = dspInfo ? dspInfo->bufferSize : 256;
    const uint32_t ins = getNumInputs(SignalSample);
    const size_t channels = ins == 1 ? 2 : ins;
    if (channels > 0) {
        if (processDoubleReplacingFn) {
            doubleInputStore.assign(channels * block, 0.0);
            for (size_t c = 0; c < channels; ++c)
                doubleInputs.push_back(doubleInputStore.data() + c * block);
        } else {
            floatInputStore.assign(channels * block, 0.0f);
            for (size_t c = 0; c < channels; ++c)
                floatInputs.push_back(floatInputStore.data() + c * block);
        }
    }
    if (!processDoubleReplacingFn) {
        floatOutputStore.assign(std::max<size_t>(pluginOutputs, 1) * block, 0.0f);
        for (size_t c = 0; c < pluginOutputs; ++c)
            floatOutputs.push_back(floatOutputStore.data() + c * block);
    }
    scratch.assign(block, 0.0);
    scratchFloat.assign(block, 0.0f);
}

void NodletVST::freePluginBuffers()
{
    doubleInputStore.clear();
    doubleInputs.clear();
    floatInputStore.clear();
    floatInputs.clear();
    floatOutputStore.clear();
    floatOutputs.clear();
}

void NodletVST::nameLatencyPin()
{
    if (pluginOutputs < getNumOutputs(SignalSample))
        for (PinInfo& pin : outputPins)
            if (pin.type == SignalSample && pin.indexInType == static_cast<int32_t>(pluginOutputs))
                pin.name = "Latency in samples";
}

void NodletVST::updatePins()
{
    if (!effect)
        return;
    if (!usesIOConfig) {
        if (static_cast<int32_t>(getNumInputs(SignalSample)) != effect->numInputs) {
            Log::error("%s Number of input channels changed?? unsupported! old:%u new:%d", getName().c_str(),
                       getNumInputs(SignalSample), effect->numInputs);
            return;
        }
        if (static_cast<int32_t>(pluginOutputs) != effect->numOutputs) {
            Log::error("%s Number of output channels changed?? unsupported! old:%u new:%d", getName().c_str(),
                       pluginOutputs, effect->numOutputs);
            return;
        }
    }
    auto name = [this](std::vector<PinInfo>& pins, int32_t opcode, uint32_t count) {
        for (PinInfo& pin : pins) {
            if (pin.type != SignalSample || pin.indexInType < 0 || static_cast<uint32_t>(pin.indexInType) >= count)
                continue;
            VstPinProperties props{};
            const intptr_t ok = dispatch(opcode, pin.indexInType, 0, &props);
            props.label[sizeof props.label - 1] = 0;
            props.shortLabel[sizeof props.shortLabel - 1] = 0;
            if (ok && props.label[0])
                pin.name = props.label;
            else if (ok && props.shortLabel[0])
                pin.name = props.shortLabel;
        }
    };
    name(inputPins, effGetInputProperties, getNumInputs(SignalSample));
    name(outputPins, effGetOutputProperties, pluginOutputs);
}

void NodletVST::allocateBuffers()
{
    if (!effect)
        return;
    freeBuffers();
    pluginOutputs = static_cast<uint32_t>(effect->numOutputs);
    uint32_t outs = pluginOutputs;
    if (latency > 0) {
        Log::info("%s adding an extra output for latency", getName().c_str());
        ++outs;
    }
    setChannels(SignalSample, static_cast<uint32_t>(effect->numInputs), outs);
    allocateConnectors();
    allocatePluginBuffers();
    nameLatencyPin();
    updatePins();
}

void NodletVST::relinkAfterIOChange()
{
    if (!effect)
        return;
    if (effect->numInputs < 0 || effect->numInputs > kMaxChannels || effect->numOutputs < 0 ||
        effect->numOutputs > kMaxChannels) {
        Log::error("VST: %s reports %d inputs and %d outputs (at most %d each): stays bypassed", displayName.c_str(),
                   effect->numInputs, effect->numOutputs, kMaxChannels);
        return;
    }
    NodletGroup* group = getParentGroup();
    std::vector<Link> links;
    if (group) {
        NodletGroup::getLinksOf(group->getLinks(), uid, links);
        for (const Link& link : links)
            group->unlinkNodlets(link, true);
    }
    const std::vector<PinInfo> oldInputs = inputPins;
    const std::vector<PinInfo> oldOutputs = outputPins;
    const uint32_t oldPluginOutputs = pluginOutputs;
    allocateBuffers();
    for (Link link : links) {
        const bool produced = link.producerUID == uid;
        const std::vector<PinInfo>& before = produced ? oldOutputs : oldInputs;
        const std::vector<PinInfo>& after = produced ? outputPins : inputPins;
        const int32_t at = produced ? link.producerOutput : link.listenerInput;
        if (at < 0 || static_cast<size_t>(at) >= before.size())
            continue;
        const PinInfo& old = before[static_cast<size_t>(at)];
        int32_t wanted = old.indexInType;
        if (produced && old.type == SignalSample) {
            // The latency pin follows the plug-in's channels, and a channel
            // the plug-in no longer has does not land on it.
            const bool wasLatency = static_cast<uint32_t>(old.indexInType) == oldPluginOutputs;
            if (wasLatency)
                wanted = static_cast<int32_t>(pluginOutputs);
            else if (static_cast<uint32_t>(old.indexInType) >= pluginOutputs)
                continue;
        }
        const PinInfo* match = nullptr;
        for (const PinInfo& pin : after)
            if (pin.type == old.type && pin.indexInType == wanted) {
                match = &pin;
                break;
            }
        if (!match)
            continue;
        (produced ? link.producerOutput : link.listenerInput) = match->index;
        group->linkNodlets(link, true);
    }
    useFades = true;
    relinkPending = false;
    setProcessingMode(ModeProcess, false);
}

void NodletVST::start()
{
    if (!effect)
        return;
    Log::info("%s resume in", getName().c_str());
    dispatch(effMainsChanged, 0, 1);
    resumed = true;
    Log::info("%s resume out", getName().c_str());
    if (latency != static_cast<float>(effect->initialDelay)) {
        Log::info("%s restarted with latency: %d", getName().c_str(), effect->initialDelay);
        latency = static_cast<float>(effect->initialDelay);
    }
    const int32_t t = static_cast<int32_t>(dispatch(effGetTailSize));
    if (tailSize != 0 && t != 1 && t != tailSize) {
        Log::info("%s restarted with tailSize: %d", getName().c_str(), t);
        tailSize = t;
    }
    mirror_.setProcessing(true);
}

void NodletVST::stop()
{
    mirror_.setProcessing(false);
    mirror_.drainForPlugin([this](int32_t index, float value) { setPlugParameter(index, value); });
    Nodlet::stop();
    if (!effect)
        return;
    if ((canReceiveVstMidiEvent || (effect->flags & effFlagsIsSynth)) && hostEvents) {
        fillNotesOff(*hostEvents, hostMidiEvents.get());
        dispatch(effProcessEvents, 0, 0, hostEvents);
    }
    Log::info("%s suspend in", getName().c_str());
    dispatch(effMainsChanged, 0, 0);
    resumed = false;
    Log::info("%s suspend out", getName().c_str());
}

void NodletVST::dspInfoChanged()
{
    if (!opened || !dspInfo)
        return;
    dispatch(effSetSampleRate, 0, 0, nullptr, false, static_cast<float>(dspInfo->sampleRate));
    dispatch(effSetBlockSize, 0, static_cast<intptr_t>(dspInfo->bufferSize));
    hostTimeInfo->sampleRate = dspInfo->sampleRate;
    dispatch(effMainsChanged, 0, 1);
    dispatch(effMainsChanged, 0, 0);
    allocatePluginBuffers();
    nameLatencyPin();
    updatePins();
}

void NodletVST::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id == kOptionNotesOff || id == AllParameters) {
        bool on = true;
        if (Parameter* option = getParameter(kOptionNotesOff))
            option->getValue(on);
        sendNotesOff = on;
        if (!on)
            Log::info("%s explicitely won't send all notes off", getName().c_str());
        if (id == AllParameters && effect)
            for (int32_t i = 0; i < numPlugParameters; ++i)
                if (Parameter* q = getParameter(i)) {
                    double v = 0.0;
                    q->getValue(v);
                    setPlugParameter(i, static_cast<float>(v));
                }
        return;
    }
    if (!p)
        return;
    if (id == ParamPresetNumber && effect) {
        int program = 0;
        p->getValue(program);
        if (program < 0 || program >= effect->numPrograms)
            return;
        if (program == dispatch(effGetProgram))
            return;
        dispatch(effSetProgram, 0, program);
        for (int32_t i = 0; i < numPlugParameters; ++i)
            if (Parameter* q = getParameter(i)) {
                q->setValue(static_cast<double>(getParameterValue(i)));
                fireParameterUpdate(q, false);
            }
        return;
    }
    if (id == ParamMode) {
        int mode = 0;
        p->getValue(mode);
        if ((mode == ModeMute || mode == ModeBypass) && sendNotesOff)
            notesOffPending = true;
        return;
    }
    if (id >= 0 && id < numPlugParameters && effect) {
        double v = 0.0;
        p->getValue(v);
        // From another thread while blocks run, the next block sends it.
        if (!isProcessingThread() && mirror_.processing() && mirror_.queueForPlugin(id, static_cast<float>(v)))
            return;
        setPlugParameter(id, static_cast<float>(v));
    }
}

void NodletVST::connectionStateChanged(int32_t direction, int32_t channel, bool disconnected)
{
    const std::vector<PinInfo>& pins = direction == Outputs ? outputPins : inputPins;
    if (channel < 0 || static_cast<size_t>(channel) >= pins.size() || pins[channel].type != SignalSample)
        return;
    const int32_t ch = pins[channel].indexInType;
    if (direction == Outputs) {
        if (!disconnected)
            anyOutputConnected = true;
        if (effect && ch < static_cast<int32_t>(pluginOutputs))
            dispatch(effConnectOutput, ch, disconnected ? 0 : 1);
        if (disconnected) {
            anyOutputConnected = false;
            for (const PinInfo& pin : outputPins)
                anyOutputConnected = anyOutputConnected || pin.connections > 0;
        }
    } else if (effect) {
        dispatch(effConnectInput, ch, disconnected ? 0 : 1);
    }
}

bool NodletVST::setParameterValue(int id, const std::string& text)
{
    if (id >= 0 && !parametersCreated) {
        double v = 0.0;
        if (PStringToDouble(text, v))
            pendingParameterValues[id] = static_cast<float>(v);
        else
            Log::error("NodletVST::setParameter: PStringToDouble error");
        return true;
    }
    return Nodlet::setParameterValue(id, text);
}

void NodletVST::formatValue(Parameter* p, std::string& out)
{
    if (p && p->getId() >= 0 && effect && p->getId() < numPlugParameters) {
        char label[128] = {}, display[128] = {};
        dispatch(effGetParamLabel, p->getId(), 0, label);
        dispatch(effGetParamDisplay, p->getId(), 0, display);
        label[sizeof label - 1] = 0;
        display[sizeof display - 1] = 0;
        if (display[0]) {
            out = display;
            if (label[0])
                out += std::string(" (") + label + ")";
            return;
        }
    }
    ParameterSource::formatValue(p, out);
}

} // namespace tarvik
