/*
 * Loads a VST 2 plug-in as a chain of steps, each of which returns Next or Failed. The steps build
 * on each other: the library yields an entry point, that yields the effect, and the effect is
 * identified, opened and asked for its channels, programs and parameters before pins and buffers
 * are made. The effect pointer and the MIDI counts, channel numbers and flags kept in the module
 * carry results from step to step, so the order matters. Program listing and parameter creation
 * are separate methods that can also run again on a loaded plug-in.
 */
#include "hosts/vst2/NodletVST.h"

#include "hosts/common/ScanCache.h"
#include "hosts/common/VSTDLLCache.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/bundle/PBundleCode.h"
#include "platform/hosttime/PHostTime.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"

#include <cstdint>
#include <cstring>
#include <sstream>

namespace tarvik {

using namespace vst2;

// Returns an empty string when the counts are usable, otherwise the first problem found. The
// limits themselves are allowed, so exactly kMaxChannels inputs pass. Callers rely on this before
// they cast the counts to unsigned.
std::string NodletVST::countsProblem(const AEffect& e)
{
    std::ostringstream bad;
    if (e.numInputs < 0 || e.numInputs > kMaxChannels || e.numOutputs < 0 || e.numOutputs > kMaxChannels)
        bad << e.numInputs << " inputs and " << e.numOutputs << " outputs (at most " << kMaxChannels << " each)";
    else if (e.numParams < 0 || e.numParams > kMaxParameters)
        bad << e.numParams << " parameters (at most " << kMaxParameters << ")";
    else if (e.numPrograms < 0 || e.numPrograms > kMaxPrograms)
        bad << e.numPrograms << " programs (at most " << kMaxPrograms << ")";
    return bad.str();
}

// Lets a step report and fail in one statement. mirrorParameters() passes an empty line because
// its error has been reported by then.
HostedPluginNodlet::LoadStep NodletVST::loadFailed(const std::string& errorLine)
{
    failLoad(errorLine);
    return LoadStep::Failed;
}

HostedPluginNodlet::LoadStep NodletVST::beginLoad()
{
    loadingUniqueId = 0;
    loadingBundlePath = getBundlePath();
    loadWithEventLoop = getVendor() == "Native Instruments Software Synthesis GmbH" ||
                        getVendor() == "Native Instruments GmbH";
    if (loadWithEventLoop) {
        sendEditKeys = false;
        Log::info("%s will use load with eventloop", getInstanceName().c_str());
        Log::info("%s will not get edit key opcodes", getInstanceName().c_str());
    }
    return LoadStep::Next;
}

void NodletVST::tellPluginFileMissing()
{
    InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
    event.setLongText("Plugin found in VST cache but not on disk!\nPlease rescan your plugins and retry!");
    postEvent(event.kind, &event);
}

HostedPluginNodlet::LoadStep NodletVST::loadCode()
{
    loadingUniqueId = scancache::leadingDecimal(getTypeId(), INT64_MAX);
    // A uniqueID property that differs from the type ID takes precedence. identify() writes that
    // property from the effect itself, as decimal text.
    if (hasProperty("uniqueID") && getProperty("uniqueID") != getTypeId())
        loadingUniqueId = scancache::leadingDecimal(getProperty("uniqueID"), INT64_MAX);

    bundle = VSTDLLCache::instance()->load(getBundlePath());
    if (!bundle)
        return loadFailed("");
    entryProc = reinterpret_cast<EntryProc>(bundle->function("VSTPluginMain"));
    // Remembered for later steps: identify() asks plug-ins entered through "main" for one more
    // proof, and listPrograms() reads a category count of 0 differently for them.
    hasVSTPluginMain = entryProc != nullptr;
    if (!entryProc)
        entryProc = reinterpret_cast<EntryProc>(bundle->function("main"));
    if (!entryProc)
        return loadFailed("VST: " + getBundlePath() + " exports neither VSTPluginMain nor main");
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletVST::instantiate()
{
    // A plug-in commonly calls the host back from inside its entry point. At that moment effect is
    // not assigned yet, and the pointer to this module is stored in the effect only by identify().
    effect = entryProc(&NodletVST::hostCallback);
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletVST::instantiateThrew(const char* what)
{
    return loadFailed("VST: " + getInstanceName() + " crashed in its entry point " + what);
}

HostedPluginNodlet::LoadStep NodletVST::identify()
{
    if (!effect) {
        setProperty("uniqueID", "0");
        return loadFailed("VSTPluginMain returned 0?!?");
    }
    // The module works with its own copies of the function pointers. settlePrecision() can
    // therefore clear the double-precision one to switch it off while the effect's record stays
    // untouched.
    dispatcherFn = effect->dispatcher;
    getParameterFn = effect->getParameter;
    setParameterFn = effect->setParameter;
    processFn = effect->process;
    processReplacingFn = effect->processReplacing;
    processDoubleReplacingFn = effect->processDoubleReplacing;
    // This field belongs to the host in VST 2; it leads from an effect back to its module.
    effect->resvd1 = reinterpret_cast<intptr_t>(this);
    setProperty("uniqueID", std::to_string(effect->uniqueID));
    // A plug-in's own editor comes first. Without one, 0 parameters give no window and 12
    // parameters give the generic one.
    changeCapabilities().window((effect->flags & effFlagsHasEditor) ? GUIOwn : effect->numParams < 1 ? GUINone : GUIGeneric);

    // Plug-ins entered through the older "main" answer effIdentify with
    // 'NvEf' or, as the ones Linux distributions ship do, with 0.
    auto identified = [this] {
        const intptr_t answer = dispatch(effIdentify);
        return answer == kIdentifyAnswer || answer == 0;
    };
    // This failure does not call closeEffect(): with a wrong magic number or no dispatcher there
    // is nothing that could be called to close it.
    if (effect->magic != kEffectMagic || !dispatcherFn)
        return loadFailed("pEffect is 0 or not the kind we expect");
    if (!hasVSTPluginMain && !identified()) {
        // The effect answered our calls: it is closed, so that it frees itself.
        closeEffect();
        return loadFailed("pEffect is 0 or not the kind we expect");
    }
    // Refused here, before the later steps use these counts for channels, loops and buffers.
    if (const std::string bad = countsProblem(*effect); !bad.empty()) {
        std::string line = "VST: " + getInstanceName() + " reports " + bad + ": not loaded";
        closeEffect();
        return loadFailed(line);
    }
    Log::info("VST loaded %s by %s", getInstanceName().c_str(), getVendor().c_str());
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletVST::prepare(const LoadSettings& settings)
{
    dispatch(effOpen);
    // The sample rate travels in the float argument and the block size in the integer value. Both
    // are set while processing is still off, as VST 2 expects.
    dispatch(effSetSampleRate, 0, 0, nullptr, false, static_cast<float>(settings.sampleRate));
    dispatch(effSetBlockSize, 0, static_cast<intptr_t>(settings.blockSize));
    settlePrecision();

    hostTimeInfo = std::make_unique<VstTimeInfo>();
    std::memset(hostTimeInfo.get(), 0, sizeof(VstTimeInfo));
    hostTimeInfo->sampleRate = settings.sampleRate;
    hostTimeInfo->nanoSeconds = static_cast<double>(PHostTimeNanos());
    hostTimeInfo->tempo = 120.0;
    hostTimeInfo->timeSigNumerator = 4;
    hostTimeInfo->timeSigDenominator = 4;
    // The flags tell the plug-in which fields mean something. Only the clock, tempo and time
    // signature are declared valid; positions stay zero and unflagged.
    hostTimeInfo->flags = kVstNanosValid | kVstTempoValid | kVstTimeSigValid;
    currentTempo = 120.0f;

    // One switch on and off lets the plug-in set itself up with the rate and block size it has
    // just received, and leaves it off at the end of the step.
    dispatch(effMainsChanged, 0, 1);
    dispatch(effMainsChanged, 0, 0);
    return LoadStep::Next;
}

void NodletVST::settlePrecision()
{
    // A plug-in without replacing processing runs through its accumulating
    // function, which exists only in 32 bits.
    accumulating = !(effect->flags & effFlagsCanReplacing) && processFn;
    // A null processDoubleReplacingFn means that 64-bit processing is not used. It survives only
    // if the host's samples are doubles, the plug-in has the function and the accumulating path
    // was not chosen.
    if (sizeof(Sample) != sizeof(double) || !processDoubleReplacingFn || accumulating) {
        processDoubleReplacingFn = nullptr;
        return;
    }
    // Only the answer 1 counts as agreement; a plug-in that does not know the call typically
    // answers 0.
    if (dispatch(effSetProcessPrecision, 0, kVstProcessPrecision64) != 1) {
        processDoubleReplacingFn = nullptr;
        return;
    }
    char product[512] = {};
    dispatch(effGetProductString, 0, 0, product);
    product[sizeof product - 1] = 0;
    int32_t disabled = 0;
    readConfigIntValue(getVendor() + "." + product + ".disablevstdoubleprecision", disabled);
    if (disabled == 1) {
        processDoubleReplacingFn = nullptr;
        Log::info("double precision processing disabled");
    }
}

HostedPluginNodlet::LoadStep NodletVST::layoutBuses()
{
    // For these two IDs no speaker arrangement is proposed, and the channel numbers come straight
    // from the effect.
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
        // From here the flag means that an arrangement was accepted. buildPins() follows later
        // changes of the effect's own counts only when it is false.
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
    loaded << "VSTPlugin(" << getBundlePath() << ") name(" << getInstanceName() << ") version(" << vendorVersion
           << ") loaded using VST version " << vstVersion << " latency: " << effect->initialDelay;
    // In VST 2 a tail size of 0 means no information and 1 means no tail, so only larger values
    // are worth logging.
    if (tail > 1)
        loaded << " tail size: " << tail;
    Log::info("%s", loaded.str().c_str());
    tailSize = static_cast<int32_t>(tail);
    latency = static_cast<float>(effect->initialDelay);

    // A separate copy, because mirrorParameters() may set it to 0 while the effect keeps its own
    // number.
    numPlugParameters = effect->numParams;
    Log::info("%s with %d parameters", getName().c_str(), numPlugParameters);
    readCapabilities();
    return LoadStep::Next;
}

void NodletVST::readCapabilities()
{
    // VST 2 answers 1 for yes, 0 for unknown and -1 for no, so only a positive answer counts.
    auto canDo = [this](const char* what) { return dispatch(effCanDo, 0, 0, const_cast<char*>(what)) > 0; };
    canSendVstEvents = canDo("sendVstEvents");
    canSendVstMidiEvent = canDo("sendVstMidiEvent");
    canSendVstMidiEventWithPorts = canDo("sendVstMidiEventWithPorts");
    canSendVstTimeInfo = canDo("sendVstTimeInfo");
    canReceiveVstEvents = canDo("receiveVstEvents");
    canReceiveVstMidiEvent = canDo("receiveVstMidiEvent");
    canReceiveVstMidiEventWithPorts = canDo("receiveVstMidiEventWithPorts");
    canReceiveVstTimeInfo = canDo("receiveVstTimeInfo");

    loadMidiIns = 0;
    loadMidiOuts = 0;
    // A synth gets one MIDI input even if it does not claim to receive MIDI. The port tests below
    // come later so that 16 replaces 1: a plug-in that claims both ends with 16.
    if (canReceiveVstMidiEvent || (effect->flags & effFlagsIsSynth))
        loadMidiIns = 1;
    if (canSendVstMidiEvent) {
        Log::info("CanDo - sendVstMidiEvent");
        loadMidiOuts = 1;
    }
    if (canSendVstMidiEventWithPorts)
        loadMidiOuts = 16;
    if (canReceiveVstMidiEventWithPorts)
        loadMidiIns = 16;
    if (canSendVstTimeInfo) {
        if (getVendor() == "Native Instruments Software Synthesis GmbH" || getVendor() == "Native Instruments GmbH" ||
            getVendor() == "Plug and Mix") {
            Log::info("can't really do sendVstTimeInfo so turning it off");
            // Cleared before the sync source flag would be set, so the module is not offered as a
            // source. completeLoad() reads the same flag when it decides on the clock listener.
            canSendVstTimeInfo = false;
        } else {
            changeCapabilities().addFlags(FlagSyncSource);
            if (NodletContext* context = getContext(); context && context->getSyncSourceManager()) {
                context->getSyncSourceManager()->addSource(this);
                registeredSource = true;
            }
        }
    }
    if (canReceiveVstTimeInfo)
        changeCapabilities().addFlags(FlagSyncable);
    if (hasFlags(FlagSyncSource | FlagSyncable)) {
        setOwnSource(this);
        setOwnListener(this);
    }
}

HostedPluginNodlet::LoadStep NodletVST::mirrorParameters()
{
    try {
        // With false, the values from before the listing are not put back. Saved values are
        // restored further down in this step anyway.
        listPrograms(false);
        // What a save reads of the programs while blocks run.
        if (effect->numPrograms > 0 && !(effect->flags & effFlagsProgramChunks))
            keepAllPrograms(dispatch(effGetProgram));
    } catch (...) {
        // The last program selection of the listing threw: already reported.
        closeEffect();
        return loadFailed("");
    }

    // The VstEvents record ends in an array of event pointers longer than its declared length, so
    // it is laid over raw zeroed bytes with room for kMaxEvents.
    hostEventsStorage.reset(new uint8_t[eventsRecordBytes(kMaxEvents)]());
    hostEvents = reinterpret_cast<VstEvents*>(hostEventsStorage.get());
    hostMidiEvents.reset(new VstMidiEvent[kMaxEvents]());
    dispatch(effKeysRequired);
    opened = true;

    // 0x7FFF is taken as a count the plug-in never filled in. With 0 instead, the restore loop and
    // the parameter creation below do nothing.
    if (numPlugParameters == 0x7FFF) {
        reportProblem(true, "doesnt initialize variables and expect it to works?!");
        numPlugParameters = 0;
    }
    // Saved values go in before createPluginParameters(), which reads each current value from the
    // plug-in and so picks up the restored ones. Indexes outside the present range are skipped, as
    // a saved patch may hold more parameters than the plug-in has now.
    if (getTypeId().find("1836019532") == std::string::npos)
        for (const auto& [index, value] : pendingParameterValues)
            if (index >= 0 && index < numPlugParameters)
                restorePlugParameter(index, value);
    createPluginParameters(0, numPlugParameters, false);
    parametersCreated = true;
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletVST::buildPins()
{
    // A plug-in may change its channels or its latency while it loads (a
    // saved value put back makes it grow): the pins take what it has now.
    if (!usesIOConfig && countsProblem(*effect).empty() &&
        (static_cast<int32_t>(getNumInputs(SignalSample)) != effect->numInputs ||
         static_cast<int32_t>(getNumOutputs(SignalSample)) != effect->numOutputs)) {
        Log::info("%s now has %d ins %d outs", getName().c_str(), effect->numInputs, effect->numOutputs);
        // The counts were tested again just above because they may have changed since identify();
        // a negative one would turn into a huge unsigned number here.
        setChannels(SignalSample, static_cast<uint32_t>(effect->numInputs),
                    static_cast<uint32_t>(effect->numOutputs));
    }
    latency = static_cast<float>(effect->initialDelay);
    // Keeps the plug-in's real output count apart from the pin count. With 2 outputs and a latency
    // of 256, pluginOutputs stays 2 while sampleOuts becomes 3.
    pluginOutputs = getNumOutputs(SignalSample);
    uint32_t sampleOuts = pluginOutputs;
    if (latency > 0) {
        Log::info("%s adding an extra output for latency", getName().c_str());
        ++sampleOuts;
    }
    // The module can ask for MIDI itself; it then gets one input although the plug-in claimed
    // none.
    if (loadMidiIns == 0 && wantsMidi) {
        canReceiveVstMidiEvent = true;
        loadMidiIns = 1;
    }
    // The final channel numbers must stand before the connectors and buffers are allocated, and
    // the latency pin can be named only once it exists.
    setChannels(SignalSample, getNumInputs(SignalSample), sampleOuts);
    setChannels(SignalMIDI, loadMidiIns, loadMidiOuts);
    allocateConnectors();
    allocatePluginBuffers();
    nameLatencyPin();
    loadingFinished = true;

    // Runs to pluginOutputs, not to the number of pins, because the plug-in knows nothing of the
    // extra latency output.
    for (uint32_t i = 0; i < pluginOutputs; ++i)
        dispatch(effConnectOutput, static_cast<int32_t>(i), 0);
    for (uint32_t i = 0; i < getNumInputs(SignalSample); ++i)
        dispatch(effConnectInput, static_cast<int32_t>(i), 0);
    updatePins();
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletVST::completeLoad()
{
    if (NodletContext* context = getContext()) {
        if (canSendVstTimeInfo || outputPins().empty()) {
            context->addPostClockListener(this);
            registeredClock = true;
        }
        context->addNonGuiIdleListener(this);
        context->addGuiIdleListener(this);
    }
    // Applies the option's present value as if it had just changed, so the module starts in step
    // with it.
    parameterChanged(kOptionNotesOff, getParameter(kOptionNotesOff));
    return LoadStep::Next;
}

// Proposes the configured channel numbers and returns whether the plug-in took them. The module's
// channels are set only on success, so after a refusal layoutBuses() can fall back to the effect's
// counts.
bool NodletVST::trySpeakerArrangements()
{
    VstSpeakerArrangement in{}, out{};
    auto set = [](VstSpeakerArrangement& a, int32_t type, int32_t channels) {
        std::memset(&a, 0, sizeof a);
        a.type = type;
        a.numChannels = channels;
    };
    // By VST 2 convention the input arrangement's address goes in the integer value and the
    // output's in the pointer.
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
        // Second attempt with plainer types but the same channel numbers. For 2 inputs and 6
        // outputs the first request is stereo and 5.1; if refused, the outputs are sent again as
        // the stereo type with 6 channels. Any nonzero answer passes the first time, only 1 the
        // second.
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
    // A plug-in without inputs gets an empty input arrangement. Only 6 outputs have a second
    // attempt here, since the other cases have no plainer type to fall back on.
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

void NodletVST::listPrograms(bool keepValues)
{
    const int32_t numPrograms = effect->numPrograms;
    // A positive count means names are asked for by index. A count of 0 means the same for
    // VSTPluginMain plug-ins, but for older ones each program is selected to read its name. A
    // negative count lists nothing.
    int32_t categories = static_cast<int32_t>(dispatch(effGetNumProgramCategories));
    if (categories == 0 && hasVSTPluginMain)
        categories = 1;
    const bool hasCurrent = numPrograms > 0;
    const intptr_t current = hasCurrent ? dispatch(effGetProgram) : 0;
    // Selecting programs to read their names overwrites values the user has changed, so they are
    // kept here and put back after the current program is selected again.
    const std::vector<float> live = hasCurrent && keepValues ? plugValues() : std::vector<float>();
    std::vector<std::string> names;
    char name[128];
    int32_t index = 0;
    // Selects the program at index and reads its name. A throw is turned into false, which ends
    // the loop that called it and keeps the names found so far.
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
            // The index runs on across categories. If category 0 names programs 0 to 3 and then
            // gives an empty name, category 1 continues at 4.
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
    // The module's own presets follow the programs, as adding one appends
    // it: a patch read back offers the choices (and the range) it was saved
    // with.
    std::vector<std::string> choices = names;
    getPresetNames(choices);
    Parameter* preset = getParameter(ParamPresetNumber);
    if (preset) {
        preset->clearChoices();
        preset->addChoices(choices);
        refreshParameterRange(preset);
    }
    if (hasCurrent) {
        // Not guarded like the selections above: a throw leaves this method, and
        // mirrorParameters() catches it and fails the load.
        dispatch(effSetProgram, 0, current, nullptr, true);
        putBackPlugValues(live);
    }
    Log::info("Presets: %d", index);
    if (preset) {
        preset->setVisible(index > 0);
        preset->setRemote(index > 0);
        if (index > 0) {
            // The range covers programs and own presets: 4 programs and 2 presets give 0 to 5.
            // Visibility depends on the programs alone, so presets without programs leave the
            // parameter hidden.
            preset->setMax(static_cast<double>(choices.size()) - 1.0);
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
        // The automation answer counts only if the plug-in reports a VST version above 0;
        // otherwise the name alone decides.
        const bool hidden = isHiddenParameterName(text) || (vstVersion > 0 && automatable != 1);
        // Must be read before addPluginParameter(), after which the parameter would be found
        // either way. Only new ones are registered, and only when announce is set, which the load
        // does not do.
        const bool existed = getParameter(j) != nullptr;
        Parameter* p = addPluginParameter(j, text, getParameterValue(j), hidden);
        if (announce && p && !existed) {
            ParameterPool::instance()->registerParameter(p);
            refreshWindow(j);
        }
    }
}

} // namespace tarvik
