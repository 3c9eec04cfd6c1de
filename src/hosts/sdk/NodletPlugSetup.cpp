// The setup road of an instance: bundle and entry points, DSP settings, pin
// counts and names, parameters from the descriptors, acceptance, the
// patch's saved values, transport capabilities and the first announcements.
#include "hosts/sdk/NodletPlug.h"

#include "document/media/MediaPool.h"
#include "hosts/common/VSTDLLCache.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "model/sync/SyncSourceManager.h"
#include "platform/bundle/PBundleCode.h"
#include "util/Log.h"

#include <cstring>
#include <memory>

namespace tarvik {

namespace {

// A text field of a record, read within its size even without a NUL.
std::string sdkFieldText(const char* field, size_t size)
{
    // The length is found before the string is built, so a field filled to its last byte yields
    // size characters and no read goes past it.
    return std::string(field, strnlen(field, size));
}

// The GUI kind a descriptor's control field selects; unknown values 0.
int sdkGuiKind(int32_t control)
{
    // The position in the table is the descriptor's number: 1 gives a slider, 9 an LED. The range
    // check below must follow the table's length when an entry is added.
    static constexpr Control kinds[] = {Control::None,     Control::Slider,   Control::Checkbox,
                                        Control::Choice,   Control::TextBox,  Control::TextArea,
                                        Control::Button,   Control::MediaPoolShortcut, Control::Label,
                                        Control::LED};
    if (control < 0 || control > 9)
        return toGUIKind(Control::None);
    return toGUIKind(kinds[control]);
}

// Curves the host does not know become linear, so a descriptor with an unknown curve still yields
// a parameter.
int sdkCurve(int32_t curve)
{
    switch (curve) {
    case NODLET_SDK_CURVE_SQUARE:
        return Parameter::CurveSquare;
    case NODLET_SDK_CURVE_CUBE:
        return Parameter::CurveCube;
    case NODLET_SDK_CURVE_DECIBEL:
        return Parameter::CurveAmplitudeCube;
    default:
        return Parameter::CurveLinear;
    }
}

} // namespace

// The record must be complete before instantiate passes its address to newInstance, because the
// instance may call the host from there. It is a member, so the address stays valid as long as the
// module lives.
HostedPluginNodlet::LoadStep NodletPlug::beginLoad()
{
    hostRecord.callback = &NodletPlug::hostCallback;
    hostRecord.host = this;
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletPlug::loadCode()
{
    bundle = VSTDLLCache::instance()->load(getBundlePath());
    if (bundle) {
        newInstanceFn = reinterpret_cast<NodletSDKNewInstance>(bundle->function("newInstance"));
        deleteInstanceFn = reinterpret_cast<NodletSDKDeleteInstance>(bundle->function("deleteInstance"));
    }
    // A bundle that lacks either entry point is as unusable as one that did not load. Only a
    // loaded bundle is released, which keeps the cache's loads and releases paired, and the
    // pointer is cleared so that it no longer refers to released code.
    if (!bundle || !newInstanceFn || !deleteInstanceFn) {
        keepSavedPatch();
        if (bundle)
            VSTDLLCache::instance()->release(getBundlePath());
        bundle = nullptr;
        changeCapabilities().window(GUINone);
        return LoadStep::Failed;
    }
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletPlug::instantiate()
{
    instance_ = newInstanceFn(getTypeId().c_str(), &hostRecord);
    // A null instance and a throwing newInstance end on the same road, so the log entry and the
    // clean-up exist once.
    if (!instance_)
        return instantiateThrew(nullptr);
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletPlug::instantiateThrew(const char*)
{
    Log::error("newInstance failed for %s", getTypeId().c_str());
    keepSavedPatch();
    changeCapabilities().window(GUINone);
    return LoadStep::Failed;
}

// The instance learns the DSP settings before it is asked for its pins and parameters, so its
// answers can depend on them.
HostedPluginNodlet::LoadStep NodletPlug::prepare(const LoadSettings&)
{
    NodletSDKDSPInfo settings;
    fillDSPInfo(settings);
    dispatch(NODLET_SDK_SET_DSP_INFO, &settings);
    return LoadStep::Next;
}

// The order matters: connectors need the channel counts, and the buffers and spectral pointers
// need the connectors' sizes. The MIDI buffers are value-initialised, so their counts start at 0.
HostedPluginNodlet::LoadStep NodletPlug::layoutBuses()
{
    if (!readPinCounts())
        return LoadStep::Failed;
    allocateConnectors();
    allocateFloatBuffers();
    rebuildSpectralPointers();
    midiIn.assign(getNumInputs(SignalMIDI), NodletSDKMIDIBuffer{});
    midiOut.assign(getNumOutputs(SignalMIDI), NodletSDKMIDIBuffer{});

    // Nothing pulls a module without outputs: its clock tick runs it.
    if (outputPins().empty() && getContext()) {
        getContext()->addPostClockListener(this);
        registeredClock = true;
    }
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletPlug::mirrorParameters()
{
    if (!createParameters())
        return LoadStep::Failed;
    // Preset to 1, so a bundle that does not answer the opcode counts as accepting; only a written
    // 0 refuses. The question comes after the parameters exist, so the instance can judge with
    // them in place.
    int32_t accepted = 1;
    dispatch(NODLET_SDK_ACCEPT, &accepted);
    if (accepted == 0) {
        switchEnabled(false);
        return LoadStep::Failed;
    }
    return LoadStep::Next;
}

HostedPluginNodlet::LoadStep NodletPlug::completeLoad()
{
    setupSync();
    // A bundle that does not answer the question gets one column.
    int64_t columns = 1;
    dispatch(NODLET_SDK_COLUMNS, nullptr, &columns);
    if (Parameter* p = getParameter(ParamNumColumns)) {
        setParameterInt(p, static_cast<int>(columns));
        if (p->isSaveable())
            postEvent(InstanceEvent::Modified);
    }
    if (Parameter* p = getParameter(ParamUseFades)) {
        // Preset with the current setting, which stays in force if the parameter does not deliver
        // a value.
        bool on = usesFades();
        p->getValue(on);
        setUseFades(on);
    }
    // The instance hears all values before the idle listener is added, so the first idle pass
    // meets an instance that has its parameters.
    sendAllParameterChanges();
    if (NodletContext* context = getContext()) {
        context->addNonGuiIdleListener(this);
        registeredIdle = true;
    }
    return LoadStep::Next;
}

bool NodletPlug::readPinCounts()
{
    // One slot for all eight answers: a count the bundle does not write
    // repeats the previous answer.
    int64_t slot = 0;
    uint32_t counts[8] = {};
    // The eight opcodes must be consecutive, in the order audio, MIDI, frequency, magnitude,
    // inputs before outputs, because the distance from the first one is the index. A bundle that
    // answers 2 for audio inputs and ignores the question for outputs gets 2 of both.
    for (int32_t op = NODLET_SDK_AUDIO_INPUTS; op <= NODLET_SDK_MAGNITUDE_OUTPUTS; ++op) {
        dispatch(op, nullptr, &slot);
        // Only the low 32 bits count. An answer of -1 becomes 4294967295 and is caught by the
        // limit check below.
        counts[op - NODLET_SDK_AUDIO_INPUTS] = static_cast<uint32_t>(static_cast<uint64_t>(slot) & 0xFFFFFFFFu);
    }
    // All counts are checked before the first setChannels, so a refused bundle leaves the channel
    // layout as it was.
    for (uint32_t n : counts) {
        if (n > kMaxPins) {
            Log::error("Nodlet SDK: %s declares %u pins of one kind (at most %u): not loaded", getTypeId().c_str(), n,
                       kMaxPins);
            switchEnabled(false);
            changeCapabilities().window(GUINone);
            return false;
        }
    }
    setChannels(SignalSample, counts[0], counts[1]);
    setChannels(SignalMIDI, counts[2], counts[3]);
    setChannels(SignalFrequency, counts[4], counts[5]);
    setChannels(SignalMagnitude, counts[6], counts[7]);
    return true;
}

// Asks twice with the same opcode: without an array for the number of descriptors, then with an
// array to fill. The count is checked in between because it sets the size of the allocation.
bool NodletPlug::createParameters()
{
    int64_t count = 0;
    dispatch(NODLET_SDK_PARAMETERS, nullptr, &count);
    // Having no parameters is a valid answer and not a failure: the module loads without a window.
    if (count < 1) {
        changeCapabilities().window(GUINone);
        parametersCreated = true;
        return true;
    }
    if (count > kMaxParameters) {
        Log::error("Nodlet SDK: %s declares %lld parameters (at most %lld): not loaded", getTypeId().c_str(),
                   static_cast<long long>(count), static_cast<long long>(kMaxParameters));
        switchEnabled(false);
        changeCapabilities().window(GUINone);
        return false;
    }
    std::vector<NodletSDKParamInfo> infos(static_cast<size_t>(count));
    // Gives each record defined values before the bundle sees it, so a field left unwritten reads
    // as an empty name, hidden, and marking the patch as modified.
    for (NodletSDKParamInfo& info : infos) {
        info.id = 0;
        info.name[0] = 0;
        info.kind = 0;
        info.control = 0;
        info.visible = 0;
        info.marksModified = 1;
    }
    // Starts at count, so a bundle that writes nothing back has all records used. With 10 records
    // and an answer of 7 the last three are ignored, an answer of 12 is held to 10, and a negative
    // one adds none.
    int64_t answered = count;
    dispatch(NODLET_SDK_PARAMETERS, infos.data(), &answered);
    const int64_t used = std::min(answered, count);
    for (int64_t i = 0; i < used; ++i)
        addParameterFrom(infos[static_cast<size_t>(i)]);
    parametersCreated = true;
    return true;
}

void NodletPlug::addParameterFrom(const NodletSDKParamInfo& info)
{
    // Keeps the low 32 bits, the width at which the callback and the parameter list know an id.
    const int32_t id = static_cast<int32_t>(info.id & 0xFFFFFFFF);
    const std::string name = sdkFieldText(info.name, sizeof info.name);
    const int guiKind = sdkGuiKind(info.control);
    const bool visible = info.visible == 1;
    const bool marksModified = info.marksModified == 1;
    std::unique_ptr<Parameter> p;
    switch (static_cast<uint32_t>(info.kind)) {
    case NODLET_SDK_KIND_NUMBER: {
        const NodletSDKNumberInfo& n = info.u.number;
        // The clamp comes before the narrowing cast; otherwise -1 decimals would turn into 65535.
        const uint16_t decimals = static_cast<uint16_t>(std::clamp(n.decimals, 0, 16));
        p = std::make_unique<Parameter>(this, id, name, n.defaultValue, n.minimum, n.maximum,
                                        static_cast<double>(0.01f), guiKind, visible,
                                        sdkFieldText(n.unit, sizeof n.unit), decimals, sdkCurve(n.curve));
        p->setSaveable(marksModified);
        p->setRemote(true);
        break;
    }
    case NODLET_SDK_KIND_TEXT:
        p = std::make_unique<Parameter>(this, id, name,
                                        sdkFieldText(info.u.defaultText, NODLET_SDK_TEXT_MAX), guiKind, false);
        p->setSaveable(marksModified);
        p->setRemote(true);
        // Remembered because the length cap applies to the bundle's own text parameters, which
        // their type alone does not tell apart from the module's other string parameters.
        textParameterIds.push_back(id);
        break;
    case NODLET_SDK_KIND_TOGGLE:
        p = std::make_unique<Parameter>(this, id, name, info.u.toggle.defaultOn == 1, guiKind, visible);
        p->setTrigger(info.u.toggle.fullValueSwitch == 1);
        p->setSaveable(marksModified);
        p->setRemote(true);
        break;
    case NODLET_SDK_KIND_CHOICE: {
        const int32_t choices = info.u.choice.count;
        // Checked before the count is multiplied into a buffer size. Skipping drops this one
        // parameter, and the remaining descriptors are still processed.
        if (choices > kMaxChoices) {
            Log::error("Nodlet SDK: %s parameter %d declares %d choices (at most %d): skipped", getTypeId().c_str(), id,
                       choices, kMaxChoices);
            return;
        }
        // The value is an index, so 5 choices give the range 0 to 4. A count of 0 or less gives 0
        // to 0 and no list.
        p = std::make_unique<Parameter>(this, id, name, static_cast<int>(info.u.choice.defaultIndex),
                                        toGUIKind(Control::Choice), std::string(), 0, std::max(choices - 1, 0),
                                        static_cast<int>(Parameter::CurveIntegerSteps));
        if (choices >= 1) {
            // One block of fixed-size slots, the name of choice c starting at c times
            // NODLET_SDK_NAME_SIZE. Because it is zeroed, a slot the bundle skips becomes an empty
            // name and the later choices keep their index.
            std::vector<char> texts(static_cast<size_t>(choices) * NODLET_SDK_NAME_SIZE, 0);
            // Carries the parameter's id to the bundle, so that it knows whose choices to write.
            int64_t which = id;
            dispatch(NODLET_SDK_CHOICES, texts.data(), &which);
            std::vector<std::string> list;
            list.reserve(static_cast<size_t>(choices));
            for (int32_t c = 0; c < choices; ++c)
                list.push_back(sdkFieldText(texts.data() + static_cast<size_t>(c) * NODLET_SDK_NAME_SIZE,
                                         NODLET_SDK_NAME_SIZE));
            p->addChoices(list);
        }
        break;
    }
    case NODLET_SDK_KIND_MEDIA_FILE: {
        p = std::make_unique<Parameter>(this, id, name, std::string(kNoFile), toGUIKind(Control::Choice), true);
        p->setProperty("isFilename", "1");
        p->setProperty("isMediaPoolAudio", "1");
        // The entry for no file comes first, followed by the audio files the pool holds now;
        // fileAdded and fileRemoved keep the list current afterwards.
        std::vector<std::string> list{kNoFile};
        if (MediaPool* pool = MediaPool::existing())
            for (const MediaPoolRecord* record : pool->snapshot().list(MediaPool::Audio))
                list.push_back(record->name);
        p->addChoices(list);
        break;
    }
    default:
        Log::error("Nodlet SDK: unknown parameter type!!");
        return;
    }
    // Ownership passes only on success: a refused parameter is destroyed with the unique_ptr, and
    // an accepted one is released because the module now holds it. Releasing earlier would leak a
    // refused one.
    if (!addParameter(p.get()))
        return;
    p.release();
    if (info.kind == NODLET_SDK_KIND_MEDIA_FILE) {
        mediaParameterIds.push_back(id);
        // The module registers with the pool once, however many media parameters it has, since
        // each notice already goes through all their ids.
        if (!mediaUser) {
            MediaPool::instance()->addUser(MediaPool::Audio, this);
            mediaUser = true;
        }
    }
}

void NodletPlug::setupSync()
{
    int32_t answer = 0;
    int64_t code = NODLET_SDK_CAN_SYNC_LISTENER;
    dispatch(NODLET_SDK_CAN_DO, &answer, &code);
    if (answer == 1) {
        followsSync = true;
        changeCapabilities().addFlags(FlagSyncable);
    }
    // Reset before the second question, or a bundle that ignores it would inherit the listener
    // answer and be taken for a sync source.
    answer = 0;
    code = NODLET_SDK_CAN_SYNC_SOURCE;
    dispatch(NODLET_SDK_CAN_DO, &answer, &code);
    if (answer == 1) {
        changeCapabilities().addFlags(FlagSyncSource);
        if (NodletContext* context = getContext(); context && context->getSyncSourceManager()) {
            context->getSyncSourceManager()->addSource(this);
            registeredSource = true;
        }
        isSyncSource_ = true;
        // connectListeners may report syncOut before the instance has processed a block, so it
        // starts as a stopped transport at 120 beats per minute in 4/4. Without DSP settings the
        // sample rate stays 0.
        syncOut = NodletSDKSyncInfo{};
        syncOut.sampleRate = getDSPInfo() ? getDSPInfo()->sampleRate : 0.0;
        syncOut.tempo = 120.0;
        syncOut.numerator = 4;
        syncOut.denominator = 4;
        syncOut.samplesToNextBar = 999999;
    }
    if (hasFlags(FlagSyncSource | FlagSyncable)) {
        setOwnSource(this);
        setOwnListener(this);
    }
}

} // namespace tarvik
