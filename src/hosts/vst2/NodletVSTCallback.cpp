/*
 * Answers the calls a VST 2 plug-in makes into the host. hostCallback receives each of them and
 * finds the module through the effect's resvd1 field; until that is set it answers from constants
 * and two static loading values, afterwards answer() sorts the opcodes into group functions. Calls
 * can come from the GUI thread, a processing thread or others, so the handlers ask
 * isProcessingThread() and leave GUI work behind as flags, queued indices or posted events.
 * Changes in latency or channel counts meet in ioChanged, which may silence the module and post a
 * relink through queueRelink. MIDI from the plug-in goes into the midiOut queue.
 */
#include "hosts/vst2/NodletVST.h"

#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "util/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tarvik {

using namespace vst2;

namespace {

// The index vendorSpecific insists on. The literal is above INT32_MAX, so the cast turns it into
// the negative int32_t that an incoming index is compared with.
constexpr int32_t kVendorSpecificParameters = static_cast<int32_t>(0xDEADBEEF);

// The canDo texts this host answers yes to.
bool hostCanDo(const char* text)
{
    static const char* const yes[] = {
        "sendVstEvents", "sendVstMidiEvent", "sendVstMidiEventWithPorts", "sendVstTimeInfo", "receiveVstEvents",
        "receiveVstMidiEvent", "receiveVstMidiEventWithPorts", "receiveVstTimeInfo", "reportConnectionChanges",
        "acceptIOChanges", "sizeWindow", "supplyIdle", "openFileSelector", "closeFileSelector", "shellCategory",
    };
    for (const char* y : yes)
        if (std::strcmp(text, y) == 0)
            return true;
    return false;
}

// Copies at most room - 1 characters, 31 for a room of 32, and always terminates. strncpy also
// fills the rest with zeros, so the target must really have room bytes. The early return on a zero
// room keeps room - 1 from wrapping to a huge size.
void copyText(void* to, size_t room, const char* text)
{
    if (!to || room == 0)
        return;
    std::strncpy(static_cast<char*>(to), text, room - 1);
    // strncpy writes no terminator when the text has room - 1 characters or more; this line
    // supplies it.
    static_cast<char*>(to)[room - 1] = 0;
}

} // namespace

// The static entry for plug-ins with and without a module. A plug-in may call from inside its
// entry point, before there is an effect to carry a module pointer, so the second switch must work
// without touching any member.
intptr_t NodletVST::hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt)
{
    // Any non-zero resvd1 is taken as a NodletVST pointer, so the field must hold either this
    // module or zero.
    NodletVST* self = effect ? reinterpret_cast<NodletVST*>(effect->resvd1) : nullptr;
    // Relaxed is enough: the flag only gates logging and orders no other data.
    if (debugLogging.load(std::memory_order_relaxed)) {
        if (self)
            self->hostLine(false, "VST callback %s index %d value %lld opt %g", hostOpcodeName(opcode), index,
                           static_cast<long long>(value), double(opt));
        else
            Log::info("VST callback %s index %d value %lld opt %g (no module)", hostOpcodeName(opcode), index,
                      static_cast<long long>(value), double(opt));
    }
    if (self)
        return self->answer(opcode, index, value, ptr, opt);
    switch (opcode) {
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterCurrentId:
        // Many plug-ins ask for the current id from their entry point, to learn which plug-in of a
        // shell to create, so the value has to be in place before that call.
        return static_cast<intptr_t>(loadingUniqueId);
    case audioMasterIdle:
    case audioMasterGetParameterQuantization:
    case audioMasterWillReplaceOrAccumulate:
    case audioMasterGetAutomationState:
    case audioMasterGetVendorVersion:
        return 1;
    case audioMasterOpenFileSelector:
        return openFileSelector(static_cast<VstFileSelect*>(ptr));
    case audioMasterCloseFileSelector:
        return closeFileSelector(static_cast<VstFileSelect*>(ptr));
    case audioMasterGetLanguage:
        return kVstLangEnglish;
    case audioMasterTempoAt:
        // Tempo is answered in ten-thousandths of a beat per minute: 120 BPM gives 120 * 10000 =
        // 1200000, the same tempo currentTempo starts with.
        return 1200000;
    case audioMasterGetNumAutomatableParameters:
        return 32760;
    case audioMasterGetSampleRate:
        return 44100;
    case audioMasterGetBlockSize:
    // Both latencies are answered with the block size, here and in answerProcessing.
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
        return 256;
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelRealtime;
    case audioMasterGetVendorString:
        copyText(ptr, 32, kVendor);
        return 1;
    case audioMasterGetProductString:
        copyText(ptr, 32, kProduct);
        return 1;
    case audioMasterGetDirectory:
        // The plug-in receives a pointer into the static string, valid only until that string is
        // next changed.
        return reinterpret_cast<intptr_t>(loadingBundlePath.c_str());
    case audioMasterCanDo: {
        const char* text = static_cast<const char*>(ptr);
        if (!text)
            return 0;
        // Refused here because the switch is a member, dynamicPins, and no module exists yet to
        // hold it; answerCanDo accepts the same text later.
        if (std::strcmp(text, "AudioMulch.dynamicAudioMasterPinConnected=true") == 0) {
            Log::error("ERROR AudioMulch.dynamicAudioMasterPinConnected=true asked when plugin is NOT yet init");
            return 0;
        }
        return hostCanDo(text) ? 1 : 0;
    }
    // Has its own case so that it is logged whatever the range test in default says.
    case audioMasterUnnamed5:
        Log::error("VST Opcode unknown:%d", opcode);
        return 0;
    default:
        // Opcodes inside the known range that have no case get a silent 0; only numbers outside it
        // are logged.
        if (opcode < 0 || opcode >= kHostOpcodeCount)
            Log::error("VST Opcode unknown:%d", opcode);
        return 0;
    }
}

// Routes each opcode for an attached plug-in. The group functions switch on the opcode again, so a
// new opcode needs a case both here and in its group, or the group's default answers 0.
intptr_t NodletVST::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case audioMasterAutomate:
        return automate(index, opt);
    case audioMasterPinConnected:
        return pinConnected(index, value);
    case audioMasterWantMidi:
        wantsMidi = true;
        return 1;
    case audioMasterProcessEvents:
        return processEventsFromPlugin(static_cast<const VstEvents*>(ptr));
    case audioMasterGetTime:
    case audioMasterSetTime:
    case audioMasterTempoAt:
        return answerTime(opcode, ptr);
    case audioMasterGetSampleRate:
    case audioMasterGetBlockSize:
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
    case audioMasterGetCurrentProcessLevel:
        return answerProcessing(opcode);
    case audioMasterVersion:
    case audioMasterCurrentId:
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
    case audioMasterGetVendorVersion:
    case audioMasterGetLanguage:
    case audioMasterGetDirectory:
        return answerIdentity(opcode, ptr);
    case audioMasterIdle:
    case audioMasterNeedIdle:
    case audioMasterSizeWindow:
    case audioMasterUpdateDisplay:
        return answerWindow(opcode, index, value);
    case audioMasterOpenFileSelector:
    case audioMasterCloseFileSelector:
        return answerFiles(opcode, ptr);
    case audioMasterCanDo:
        return answerCanDo(static_cast<const char*>(ptr));
    case audioMasterGetNumAutomatableParameters:
        return 32760;
    case audioMasterGetParameterQuantization:
    case audioMasterWillReplaceOrAccumulate:
    case audioMasterGetAutomationState:
        return 1;
    case audioMasterIOChanged:
        return ioChanged();
    case audioMasterVendorSpecific:
        return vendorSpecific(index, value, ptr);
    case audioMasterUnnamed5:
        hostLine(true, "VST Opcode unknown:%d", opcode);
        return 0;
    default:
        if (opcode < 0 || opcode >= kHostOpcodeCount)
            hostLine(true, "VST Opcode unknown:%d", opcode);
        return 0;
    }
}

// The answer is inverted: 0 means connected, 1 means not. With a speaker-arrangement entry only
// the range counts: with 2 outputs, index 1 gives 0 and index 2 gives 1. Otherwise every pin is
// called connected until the plug-in has opted in through answerCanDo and the module is enabled;
// only then are real cables looked at.
intptr_t NodletVST::pinConnected(int32_t index, intptr_t value)
{
    const bool output = value == 1;
    // Outputs are counted by pluginOutputs, not by the module's pins, because the module may have
    // a latency pin the plug-in knows nothing of.
    const uint32_t count = output ? pluginOutputs : getNumInputs(SignalSample);
    if (usesIOConfig)
        return (value == 0 || value == 1) && index >= 0 && static_cast<uint32_t>(index) < count ? 0 : 1;
    if (!dynamicPins || !isEnabled())
        return 0;
    if (value != 0 && value != 1)
        return 0;
    if (index < 0 || static_cast<uint32_t>(index) >= count) {
        char text[64];
        std::snprintf(text, sizeof text, "SHOULD NOT ASK FOR idx:%d val:%d", index, output ? 1 : 0);
        reportProblem(true, text);
        return 0;
    }
    const std::vector<PinInfo>& pins = output ? outputPins() : inputPins();
    // Pins of other signal types share the list, so the plug-in's channel is matched by its index
    // among the sample pins, not by list position.
    for (const PinInfo& pin : pins)
        if (pin.type == SignalSample && pin.indexInType == index)
            return pin.connections > 0 ? 0 : 1;
    return 1;
}

intptr_t NodletVST::answerTime(int32_t opcode, void* ptr)
{
    switch (opcode) {
    case audioMasterGetTime:
        // Asking for the time is itself the sign that the plug-in follows transport, so it is
        // noted before the answer. The pointer handed out is the module's own record, not a copy.
        timeRequested(false);
        return reinterpret_cast<intptr_t>(hostTimeInfo.get());
    case audioMasterSetTime:
        pluginTimeInfo.store(static_cast<VstTimeInfo*>(ptr), std::memory_order_release);
        if (!canSendVstTimeInfo) {
            reportProblem(true, "is sending VstTimeInfo to host even though it said it cant");
            return 0;
        }
        if (!ptr)
            reportProblem(true, "sent a crap VstTimeInfo struct");
        return 1;
    case audioMasterTempoAt:
        timeRequested(true);
        // The plug-in expects BPM times 10000 as an integer: 97.5 becomes 975000.
        return static_cast<intptr_t>(static_cast<int32_t>(currentTempo.load(std::memory_order_relaxed) * 10000.0f));
    default:
        return 0;
    }
}

intptr_t NodletVST::answerProcessing(int32_t opcode)
{
    switch (opcode) {
    case audioMasterGetSampleRate:
        // Without DSP info the answers fall back to the same 44100 and 256 that hostCallback gives
        // before a module is attached.
        return getDSPInfo() ? static_cast<intptr_t>(dsp().sampleRate) : 44100;
    case audioMasterGetBlockSize:
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
        return getDSPInfo() ? static_cast<intptr_t>(dsp().bufferSize) : 256;
    case audioMasterGetCurrentProcessLevel:
        // The condition groups as (info present and offline), so a module without DSP info reports
        // realtime.
        return getDSPInfo() && dsp().offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
    default:
        return 0;
    }
}

intptr_t NodletVST::answerIdentity(int32_t opcode, void* ptr)
{
    switch (opcode) {
    case audioMasterVersion:
        return kHostVersion;
    case audioMasterCurrentId:
        return static_cast<intptr_t>(currentUniqueId());
    case audioMasterGetVendorString:
        copyText(ptr, 32, kVendor);
        return 1;
    case audioMasterGetProductString:
        copyText(ptr, 32, kProduct);
        return 1;
    case audioMasterGetVendorVersion:
        return 1;
    case audioMasterGetLanguage:
        return kVstLangEnglish;
    case audioMasterGetDirectory:
        return reinterpret_cast<intptr_t>(getBundlePath().c_str());
    default:
        return 0;
    }
}

intptr_t NodletVST::answerWindow(int32_t opcode, int32_t index, intptr_t value)
{
    switch (opcode) {
    case audioMasterIdle:
        return 1;
    case audioMasterNeedIdle:
        // exchange returns the former value, so only the call that turns the flag on writes the
        // log line, even when two threads ask at once.
        if (needsIdle.exchange(1) == 0)
            hostLine(false, "%s by %s needs fxIdle from now on", getInstanceName().c_str(), getVendor().c_str());
        return 1;
    case audioMasterSizeWindow:
        // This opcode carries the width in index and the height in value.
        return sizeWindow(index, static_cast<int32_t>(value));
    case audioMasterUpdateDisplay:
        // Only a flag is set, since the call may come on any thread and window work belongs to the
        // GUI thread.
        displayRefreshPending = true;
        return 1;
    default:
        return 0;
    }
}

intptr_t NodletVST::answerFiles(int32_t opcode, void* ptr)
{
    switch (opcode) {
    case audioMasterOpenFileSelector:
        // A modal dialog never runs on a processing thread.
        return isProcessingThread() ? 0 : openFileSelector(static_cast<VstFileSelect*>(ptr));
    case audioMasterCloseFileSelector:
        return closeFileSelector(static_cast<VstFileSelect*>(ptr));
    default:
        return 0;
    }
}

intptr_t NodletVST::answerCanDo(const char* text)
{
    if (!text)
        return 0;
    if (std::strcmp(text, "AudioMulch.dynamicAudioMasterPinConnected=true") == 0) {
        hostLine(false, "%s switches on dynamic pin answers", getInstanceName().c_str());
        // From here on pinConnected looks at the real connections instead of answering 0 for
        // everything.
        dynamicPins = true;
        return 1;
    }
    return hostCanDo(text) ? 1 : 0;
}

// Parses the "uniqueID" property, or the type identifier without one, as a decimal number with an
// optional sign. Reading stops at the first non-digit: "-12ab" gives -12, and a text without
// leading digits gives 0.
int64_t NodletVST::currentUniqueId()
{
    const std::string text = hasProperty("uniqueID") ? getProperty("uniqueID") : getTypeId();
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t n = 0;
    // The bound is tested before each step, so n * 10 + 9 cannot overflow; digits beyond it are
    // ignored.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n < (INT64_MAX - 9) / 10; ++i)
        n = n * 10 + (text[i] - '0');
    return negative ? -n : n;
}

// The plug-in moved one of its own parameters. The module's value is set at once on the calling
// thread, but listeners and the window are told directly only outside processing; from processing
// the index is queued with the mirror instead.
intptr_t NodletVST::automate(int32_t index, float opt)
{
    Parameter* p = getParameter(index);
    if (!p || index < 0)
        return 0;
    p->setValue(static_cast<double>(opt));
    // The learn listener is a window: it hears of the parameter on the GUI
    // tick, whichever thread the plug-in automates from.
    touchedByPlugin.store(index, std::memory_order_relaxed);
    if (isProcessingThread()) {
        mirror().queueFromPlugin(index);
        return 0;
    }
    refreshWindow(index);
    fireParameterUpdate(p, false);
    return 0;
}

// Acts only on the first request: exchange returns true when the capability was already known or
// already noted, so one plug-in asking every block is reported and flagged once.
intptr_t NodletVST::timeRequested(bool tempoOnly)
{
    if (canReceiveVstTimeInfo.exchange(true))
        return 0;
    if (tempoOnly)
        reportProblem(false, "has requested tempo at");
    else
        reportProblem(true, "wants vstTimeInfo, but no cando(receiveVstTimeInfo)");
    // The capability flags belong to the GUI thread: from processing the
    // change waits for the next idle pass.
    if (isProcessingThread())
        followerPending = true;
    else
        changeCapabilities().addFlags(FlagSyncable);
    return 0;
}

// Copies the plug-in's MIDI into midiOut. Null slots and events that are not MIDI are skipped, and
// offsets are forced into the current block. A null or empty list counts as handled and returns 1.
intptr_t NodletVST::processEventsFromPlugin(const VstEvents* events)
{
    const bool realTime = isProcessingThread();
    if (!canSendVstMidiEvent)
        reportProblem(true, "is sending MIDI data even if it said it can't.");
    if (!events || events->numEvents <= 0)
        return 1;
    // If the queue cannot be opened for writing, the whole list is dropped and 0 returned. Once it
    // is open, the code must reach endWrite, so nothing in between may return.
    if (!midiOut.beginWrite(realTime))
        return 0;
    const int32_t block = getDSPInfo() ? static_cast<int32_t>(dsp().bufferSize) : 256;
    const double rate = getDSPInfo() ? dsp().sampleRate : 44100.0;
    // A plug-in's list is bounded by what the queue can hold.
    const int32_t count = std::min<int32_t>(events->numEvents, static_cast<int32_t>(midiOut.capacity()));
    // Collected over the loop and reported after endWrite, so a list with many stray events leads
    // to one report of each kind, made outside the write.
    bool before = false, after = false;
    for (int32_t i = 0; i < count; ++i) {
        const VstEvent* e = eventSlots(*events)[i];
        if (!e || e->type != kVstMidiType)
            continue;
        const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
        int32_t offset = m->deltaFrames;
        // With a block of 256, an offset of -5 becomes 0 and one of 300 becomes 255: the event is
        // kept at the nearest frame rather than lost.
        if (offset < 0) {
            before = true;
            offset = 0;
        } else if (offset >= block) {
            after = true;
            offset = block - 1;
        }
        MIDIEvent out;
        out.status = static_cast<uint8_t>(m->midiData[0]);
        out.data1 = static_cast<uint8_t>(m->midiData[1]);
        out.data2 = static_cast<uint8_t>(m->midiData[2]);
        out.data3 = static_cast<uint8_t>(m->midiData[3]);
        out.offset = offset;
        // Frames become nanoseconds after the block start: offset 441 at 44100 Hz adds 10,000,000,
        // which is 10 ms.
        out.hostTime = blockHostTime.load(std::memory_order_relaxed) + static_cast<uint64_t>(offset * 1e9 / rate);
        // Going through signed char keeps a negative detune negative where plain char is unsigned.
        out.cents = static_cast<float>(static_cast<signed char>(m->detune));
        midiOut.push(out);
    }
    midiOut.endWrite();
    if (before)
        reportProblem(true, "is trying to send MIDI events before the current buffer.");
    if (after)
        reportProblem(true, "is trying to send MIDI events outside of the current buffer.");
    return 1;
}

void NodletVST::queueRelink()
{
    // Blocks go silent until the relink (each block sees the flag); the
    // outputs are written here only on the processing thread, which owns
    // them. The switch to bypass and back takes the module's own fades.
    relinkPending = true;
    if (isProcessingThread())
        silenceOutputs();
    setProcessingMode(ModeBypass, false);
    postEvent(InstanceEvent::Redraw);
    InstanceEvent event(InstanceEvent::PinsChanged, uidRef());
    // Four raw integers travel in the event's text field: old inputs, old outputs, new inputs, new
    // outputs. Going from 2 in, 2 out to 4 in, 2 out sends 2, 2, 4, 2. They are bytes, not a
    // readable string.
    const int32_t counts[4] = {static_cast<int32_t>(getNumInputs(SignalSample)), static_cast<int32_t>(pluginOutputs),
                               effect->numInputs, effect->numOutputs};
    std::memcpy(event.text, counts, sizeof counts);
    postEvent(event.kind, &event);
}

// Compares what the effect now reports with what the module holds, in the order latency, tail,
// channels. Returns 1 when a relink was queued, or when latency first appears during loading, and
// 0 otherwise.
intptr_t NodletVST::ioChanged()
{
    const bool realTime = isProcessingThread();
    const float newLatency = static_cast<float>(effect->initialDelay);
    if (newLatency != latency) {
        const float old = latency;
        hostLine(false, "%s IOChanged with latency: %d", getName().c_str(), effect->initialDelay);
        latency = newLatency;
        // Latency rose from zero and the module has no output beyond the plug-in's own, so there
        // is no latency pin yet and one has to be built. A change from 64 to 128 only updates the
        // value and goes on to the checks below.
        if (old == 0 && newLatency != 0 && getNumOutputs(SignalSample) == pluginOutputs) {
            if (!loadingFinished) {
                hostLine(false, "latency changed before we're ready!");
                return 1;
            }
            queueRelink();
            return 1;
        }
    }
    // Calls back into the plug-in while it is still inside its own call to the host, on the same
    // thread.
    const int32_t t = static_cast<int32_t>(dispatch(effGetTailSize));
    // A stored size of 0 is never replaced here, and an answer of 1 leaves the stored size alone.
    if (tailSize != 0 && t != 1 && t != tailSize) {
        hostLine(false, "%s IOChanged with tailSize: %d", getName().c_str(), t);
        tailSize = t;
    }
    const bool same = static_cast<int32_t>(getNumInputs(SignalSample)) == effect->numInputs &&
                      static_cast<int32_t>(pluginOutputs) == effect->numOutputs;
    // While it loads, the loader takes its counts once it is done.
    if (!loadingFinished) {
        if (!same)
            hostLine(false, "%s changed its channels while loading", getName().c_str());
        return 0;
    }
    if (same) {
        // The counts match, so only the pins are refreshed, and not from processing.
        if (!realTime)
            updatePins();
        return 0;
    }
    // Plug-ins that carry the host's own vendor name are not relinked when their counts differ.
    if (getVendor() == kVendor)
        return 0;
    hostLine(false, "%s Number of input channels changed old:%u new:%d", getName().c_str(),
             getNumInputs(SignalSample), effect->numInputs);
    hostLine(false, "%s Number of output channels changed old:%u new:%d", getName().c_str(), pluginOutputs,
             effect->numOutputs);
    queueRelink();
    return 1;
}

// Lets a plug-in add or withdraw parameters while loaded. ptr holds two integers, first and count:
// a positive count creates that many, a negative one removes them, zero does nothing and succeeds.
// Calls from processing are refused, since the parameter list changes here.
intptr_t NodletVST::vendorSpecific(int32_t index, intptr_t value, void* ptr)
{
    if (index != kVendorSpecificParameters || value != 0 || !ptr || isProcessingThread())
        return 0;
    int32_t range[2];
    // memcpy reads the pair without assuming that the plug-in's pointer is aligned.
    std::memcpy(range, ptr, sizeof range);
    const int32_t first = range[0];
    const int32_t count = range[1];
    if (count == 0)
        return 1;
    if (count < 0) {
        // Removal only unlists the parameters here; they are deleted on the
        // GUI thread's next idle pass, when no walk can hold them.
        for (int64_t j = 0; j < -static_cast<int64_t>(count) && j < kMaxParameters; ++j) {
            const int64_t id = static_cast<int64_t>(first) + j;
            if (id <= 0 || id > kMaxParameters)
                continue;
            Parameter* p = getParameter(static_cast<int32_t>(id));
            if (!p)
                continue;
            // The pool lets go first; then removeParameter takes the parameter from the module and
            // removedParameters owns it until it is deleted.
            ParameterPool::instance()->unlinkParameter(p);
            removedParameters.emplace_back(removeParameter(static_cast<int32_t>(id)));
        }
        return 1;
    }
    // The sum is formed in 64 bits, as a large first plus count could overflow int32_t and slip
    // under the limit. A request that does not fit is refused whole, not cut short.
    if (first < 0 || count > kMaxParameters || static_cast<int64_t>(first) + count > kMaxParameters)
        return 0;
    createPluginParameters(first, count, true);
    return 1;
}

} // namespace tarvik
