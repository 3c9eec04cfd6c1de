/*
 * Runs the hosted VST2 plug-in once per audio block and keeps the host's view of it current.
 * process() stamps the block's time, hands over waiting parameter values, fills the time record,
 * then sends MIDI and audio through the plug-in inside a guarded block, and afterwards collects
 * the MIDI it sent back. The idle methods do the slower work of refreshing names, values and the
 * program, and learn of it through atomic flags that they exchange to false, so each request is
 * taken once. connectListeners() and clockTick() tie the module to the graph's timing: the first
 * passes on time reported by the plug-in, the second evaluates modules that qualify on a clock
 * tick.
 */
#include "hosts/vst2/NodletVST.h"
#include "hosts/vst2/VSTGUIBase.h"

#include "hosts/common/CallGuard.h"
#include "hosts/common/HostMidiBuffer.h"
#include "hosts/common/HostTransport.h"
#include "engine/NodletRunState.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "platform/hosttime/PHostTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace tarvik {

using namespace vst2;

// Writes two controller messages for each of the 16 MIDI channels: 123 (all notes off), then 120
// (all sound off). Channel index c uses records 2c and 2c+1, so c = 3 fills records 6 and 7 with
// status 0xB3. The memset leaves deltaFrames at 0, which puts them at the start of the block. Both
// the list and the records need room for 32 entries.
void NodletVST::fillNotesOff(VstEvents& list, VstMidiEvent* records)
{
    for (int c = 0; c < 16; ++c) {
        for (int k = 0; k < 2; ++k) {
            VstMidiEvent& e = records[2 * c + k];
            std::memset(&e, 0, sizeof e);
            e.type = kVstMidiType;
            e.byteSize = sizeof(VstMidiEvent);
            e.midiData[0] = static_cast<char>(0xB0 + c);
            e.midiData[1] = static_cast<char>(k == 0 ? 123 : 120);
            eventSlots(list)[2 * c + k] = reinterpret_cast<VstEvent*>(&e);
        }
    }
    list.numEvents = 32;
    list.reserved = 0;
}

// Relies on blockHostTime having been stored for this block, so process() sets that first. The
// record is rewritten in place, field by field.
void NodletVST::fillHostTime()
{
    const double rate = dsp().sampleRate;
    const SyncInfo* source = canReceiveVstTimeInfo.load(std::memory_order_relaxed) ? getSyncInfo() : nullptr;
    const HostTransport t = HostTransport::forBlock(source, rate, static_cast<double>(blockHostTime.load(std::memory_order_relaxed)), lastTempo);
    VstTimeInfo& v = *hostTimeInfo;
    v.samplePos = t.samplePosition;
    v.sampleRate = t.sampleRate;
    v.nanoSeconds = t.hostTimeNanos;
    v.ppqPos = t.ppqPosition;
    v.tempo = t.tempo;
    v.barStartPos = t.barStart;
    v.cycleStartPos = t.loopStart;
    v.cycleEndPos = t.loopEnd;
    v.timeSigNumerator = t.numerator;
    v.timeSigDenominator = t.denominator;
    v.smpteOffset = 0;
    v.smpteFrameRate = 0;
    v.samplesToNextClock = t.samplesToNextClock;
    // The two flag masks differ in one bit, 0x1000, which is set only with a sync source. Without
    // a source the playing, looping and changed bits stay clear too, and the published tempo is
    // 120, while lastTempo keeps the last tempo a source gave and is passed to forBlock() again
    // next time.
    if (t.hasSource) {
        v.flags = 0x3F00 | (t.playing ? kVstTransportPlaying : 0) | (t.looping ? kVstTransportCycleActive : 0) |
                  (t.changed ? kVstTransportChanged : 0);
        lastTempo = static_cast<float>(t.tempo);
        currentTempo.store(lastTempo, std::memory_order_relaxed);
    } else {
        v.flags = 0x2F00;
        currentTempo.store(120.0f, std::memory_order_relaxed);
    }
}

void NodletVST::fillEvents()
{
    VstEvents& list = *hostEvents;
    // Clears the slots of the previous block, so that no old pointer remains beyond the new count.
    std::memset(list.events, 0, kMaxEvents * sizeof(VstEvent*));
    list.numEvents = 0;
    list.reserved = 0;
    size_t n = 0;
    // The notes-off messages take the first 32 records, so they come before the block's own
    // events; n then continues from 32.
    if (notesOffPending.exchange(false)) {
        fillNotesOff(list, hostMidiEvents.get());
        n = 32;
    }
    const uint32_t ports = getNumInputs(SignalMIDI);
    // The limit is checked before anything is copied, because the loop below writes to
    // hostMidiEvents[n] without a check of its own. With 32 notes-off records pending, the inputs
    // may add at most kMaxEvents - 32 events. Over the limit nothing is dispatched for this block.
    if (n + HostMidiBuffer::inputCount(midiPorts(), ports) > kMaxEvents) {
        char line[ProblemReporter::kTextBytes];
        std::snprintf(line, sizeof line, "%s NodletVST too many MIDI events sent to plug!! skipping",
                      getName().c_str());
        problems().errorLineFromProcessing(line);
        list.numEvents = 0;
        return;
    }
    HostMidiBuffer::forEachInput(midiPorts(), ports, [&](const MIDIEvent& m, uint32_t p) {
        VstMidiEvent& e = hostMidiEvents[n];
        std::memset(&e, 0, sizeof e);
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.deltaFrames = m.offset;
        e.midiData[0] = static_cast<char>(m.status);
        e.midiData[1] = static_cast<char>(m.data1);
        e.midiData[2] = static_cast<char>(m.data2);
        // The fourth MIDI byte carries the input port, which a three-byte message has no other
        // place for.
        e.midiData[3] = static_cast<char>(p);
        e.detune = static_cast<char>(static_cast<int>(std::lround(m.cents)));
        eventSlots(list)[n] = reinterpret_cast<VstEvent*>(&e);
        ++n;
    });
    list.numEvents = static_cast<int32_t>(n);
    // Synths get events even if they did not say they can receive them. An empty list is sent only
    // when alwaysSendEvents is set.
    if ((canReceiveVstMidiEvent || (effect->flags & effFlagsIsSynth)) && (n > 0 || alwaysSendEvents))
        dispatch(effProcessEvents, 0, 0, hostEvents);
}

void NodletVST::silenceOutputs()
{
    // Without DSP info the block length is unknown, so it counts as 0 and nothing is written.
    const uint32_t block = getDSPInfo() ? dsp().bufferSize : 0;
    for (uint32_t i = 0; i < getNumOutputs(SignalSample); ++i)
        if (Sample* y = samplePorts().out(i))
            std::memset(y, 0, block * sizeof(Sample));
}

// Only a build of 64-bit samples hands the plug-in the module's own buffers.
template <typename S>
void NodletVST::runDouble(double** in, double** out)
{
    if constexpr (std::is_same_v<S, double>) {
        const uint32_t block = dsp().bufferSize;
        // The inputs are copied into the plug-in's own buffers, so it never works on the memory of
        // the modules that feed it. The outputs are not copied: the plug-in writes straight into
        // the sample ports.
        for (size_t k = 0; k < doubleInputs.size(); ++k)
            in[k] = doubleInputs[k];
        for (uint32_t i = 0; i < getNumInputs(SignalSample); ++i)
            std::memcpy(doubleInputs[i], samplePorts().in(i), block * sizeof(double));
        for (uint32_t k = 0; k < pluginOutputs; ++k)
            out[k] = samplePorts().out(k);
        // A plug-in with one output gets the same buffer in its second slot; the pointer arrays
        // hold at least two entries for this.
        if (pluginOutputs == 1)
            out[1] = out[0];
        processDoubleReplacingFn(effect, in, out, static_cast<int32_t>(block));
    } else {
        (void)in;
        (void)out;
    }
}

void NodletVST::runPlugin()
{
    const uint32_t block = dsp().bufferSize;
    const int32_t frames = static_cast<int32_t>(block);
    const uint32_t ins = getNumInputs(SignalSample);
    // Every pointer starts on a silent block; a plug-in without inputs
    // still gets two silent ones.
    double** dIn = blockDoubleIn.data();
    double** dOut = blockDoubleOut.data();
    float** fIn = blockFloatIn.data();
    float** fOut = blockFloatOut.data();
    // process() checked that the counts fit the arrays.
    const size_t used = static_cast<size_t>(std::max({effect->numInputs, effect->numOutputs, int32_t(2)}));
    // At least two slots are set up whatever the plug-in declares: 0 inputs and 1 output still
    // give used = 2. The real buffers replace these defaults below, and a slot that has none keeps
    // a valid pointer.
    for (size_t k = 0; k < used; ++k) {
        dIn[k] = scratch.data();
        dOut[k] = scratch.data();
        fIn[k] = scratchFloat.data();
        fOut[k] = scratchFloat.data();
    }
    if (processDoubleReplacingFn) {
        runDouble<Sample>(dIn, dOut);
        return;
    }
    for (size_t k = 0; k < floatInputs.size(); ++k)
        fIn[k] = floatInputs[k];
    // The float interface needs a conversion each way: inputs are narrowed into floatInputs here,
    // and the results are widened or copied back to the ports after the call.
    for (uint32_t i = 0; i < ins; ++i) {
        const Sample* x = samplePorts().in(i);
        float* to = floatInputs[i];
        for (uint32_t t = 0; t < block; ++t)
            to[t] = static_cast<float>(x[t]);
    }
    for (uint32_t k = 0; k < pluginOutputs; ++k)
        fOut[k] = floatOutputs[k];
    if (pluginOutputs == 1)
        fOut[1] = fOut[0];
    // The accumulating call adds to what the buffers already hold, so the float store is zeroed
    // first; otherwise the previous block would be heard again on top of this one.
    if (accumulating) {
        silenceOutputs();
        std::memset(floatOutputStore.data(), 0, floatOutputStore.size() * sizeof(float));
        processFn(effect, fIn, fOut, frames);
    } else if (processReplacingFn) {
        processReplacingFn(effect, fIn, fOut, frames);
    }
    for (uint32_t k = 0; k < pluginOutputs; ++k) {
        Sample* y = samplePorts().out(k);
        const float* from = floatOutputs[k];
        for (uint32_t t = 0; t < block; ++t)
            y[t] = static_cast<Sample>(from[t]);
    }
}

// Each successful beginRead() is paired with an endRead(); if the read cannot begin, the events
// are left for a later call. A plug-in that said it cannot send MIDI has its events reported and
// cleared, not passed on.
void NodletVST::moveMidiFromPlugin()
{
    if (!canSendVstMidiEvent) {
        if (midiOut.beginRead()) {
            if (!midiOut.events().empty()) {
                problems().reportFromProcessing(true, "is sending MIDI data even if it said it can't.");
                midiOut.clear();
            }
            midiOut.endRead();
        }
        return;
    }
    if (!midiOut.beginRead())
        return;
    const uint32_t outs = getNumOutputs(SignalMIDI);
    midiOut.moveTo([&](const MIDIEvent& e) -> std::vector<MIDIEvent>* {
        // For a plug-in that uses ports, data3 is the output port: with 2 MIDI outputs, 0 and 1
        // are accepted, and 2 is reported and gets no destination. For other plug-ins data3 is
        // ignored and everything goes to output 0, if there is one.
        if (canSendVstMidiEventWithPorts && e.data3 >= outs) {
            problems().reportFromProcessing(true, "plugin is sending MIDI data with higher port than defined!!");
            return nullptr;
        }
        return outs > 0 ? &midiPorts().out(canSendVstMidiEventWithPorts ? e.data3 : 0) : nullptr;
    });
    midiOut.endRead();
}

void NodletVST::process()
{
    if (!opened || !effect || !getDSPInfo() || !isEnabled())
        return;
    ProcessingScope scope(this);
    blockHostTime.store(PHostTimeNanos(), std::memory_order_relaxed);
    // Waiting parameter values are set before the block runs, so that they already apply to it.
    mirror().drainForPlugin([this](int32_t index, float value) { setPlugParameter(index, value); });
    // A plug-in whose channels changed waits for the relink; one that grew
    // past the pointer arrays without saying so is not run at all.
    if (relinkPending || effect->numInputs > kMaxChannels + 2 || effect->numOutputs > kMaxChannels + 2) {
        silenceOutputs();
        return;
    }
    fillHostTime();

    runGuardedBlock(
        [this] {
            fillEvents();
            runPlugin();
            // A module with more sample outputs than the plug-in uses the next one to carry the
            // latency as a constant signal. Since the loop fills the whole block with one value,
            // comparing the first sample is enough to skip the rewrite while the latency stays the
            // same.
            if (getNumOutputs(SignalSample) > pluginOutputs) {
                Sample* l = samplePorts().out(pluginOutputs);
                const Sample value = static_cast<Sample>(latency);
                if (l[0] != value)
                    for (uint32_t t = 0; t < dsp().bufferSize; ++t)
                        l[t] = value;
            }
        },
        [this] {
            silenceOutputs();
            postEvent(InstanceEvent::Redraw);
        });
    notesOffPending = false;
    moveMidiFromPlugin();
    reportedDelay.store(effect->initialDelay, std::memory_order_relaxed);
    // The release order makes the delay stored just above visible to a thread that reads this
    // count with acquire, so the count must be raised last.
    blocksSinceStart.fetch_add(1, std::memory_order_release);
}

void NodletVST::pluginNonGuiIdle()
{
    if (followerPending.exchange(false))
        changeCapabilities().addFlags(FlagSyncable);
    // The plug-in's answer to effIdle becomes the new needsIdle, so the calls go on until it
    // returns 0.
    if (effect && needsIdle.load() != 0)
        needsIdle = static_cast<uint32_t>(dispatch(effIdle));
}

// Reads the name of whichever program is selected in the plug-in, so current must be that program.
// The caller must also have checked effect. The last byte is forced to zero in case a long name
// fills the buffer, and an empty name changes nothing.
void NodletVST::refreshProgramInWindow(int current)
{
    VSTGUIBase* window = pluginWindow();
    Parameter* preset = getParameter(ParamPresetNumber);
    if (!window || !preset || current < 0 || current >= effect->numPrograms)
        return;
    window->setCurrentProgram(current);
    char name[128] = {};
    dispatch(effGetProgramName, 0, 0, name);
    name[sizeof name - 1] = 0;
    // A program the plug-in renamed itself keeps its place in the list.
    if (name[0] && window->currentProgramName() != name) {
        window->setProgramName(name);
        if (static_cast<size_t>(current) < preset->getChoices().size())
            preset->setChoiceAt(name, static_cast<unsigned>(current));
    }
}

void NodletVST::pluginGuiIdle(double)
{
    if (followerPending.exchange(false))
        changeCapabilities().addFlags(FlagSyncable);
    removedParameters.clear();
    pluginWindowIdle();
    checkLatencyAfterBlocks();
    // The exchange stands last on purpose: while the plug-in is absent or disabled the request
    // stays pending, and it is served by a later idle call.
    if (!effect || !isEnabled() || !displayRefreshPending.exchange(false))
        return;
    const int current = static_cast<int>(dispatch(effGetProgram));
    if (Parameter* preset = getParameter(ParamPresetNumber)) {
        int shown = 0;
        preset->getValue(shown);
        if (shown != current && current >= 0 && current < effect->numPrograms) {
            preset->setValue(current);
            fireParameterUpdate(preset, true);
        }
    }
    refreshProgramInWindow(current);
    // Names are read again along with values, since a new program can change both.
    for (int32_t i = 0; i < numPlugParameters; ++i) {
        Parameter* p = getParameter(i);
        if (!p)
            continue;
        char name[128] = {};
        dispatch(effGetParamName, i, 0, name);
        name[sizeof name - 1] = 0;
        if (p->getName() != name)
            p->setName(name);
        takePlugValue(*p, getParameterValue(i));
        fireParameterUpdate(p, false);
    }
}

} // namespace tarvik

namespace tarvik {

void NodletVST::connectListeners()
{
    VstTimeInfo* reported = pluginTimeInfo.load(std::memory_order_acquire);
    if (opened && isEnabled() && canSendVstTimeInfo && reported && getDSPInfo()) {
        // Works on a local copy, so the fields and flags below are not read one by one from memory
        // that the plug-in owns and may rewrite.
        const VstTimeInfo t = *reported;
        HostTransport::PluginReport r;
        r.samplePosition = t.samplePos;
        r.sampleRate = t.sampleRate;
        r.hostTimeNanos = t.nanoSeconds;
        r.ppqPosition = t.ppqPos;
        r.tempo = t.tempo;
        r.barStart = t.barStartPos;
        r.loopStart = t.cycleStartPos;
        r.loopEnd = t.cycleEndPos;
        r.numerator = t.timeSigNumerator;
        r.denominator = t.timeSigDenominator;
        r.samplesToNextClock = t.samplesToNextClock;
        r.hostTimeValid = t.flags & kVstNanosValid;
        r.ppqValid = t.flags & kVstPpqPosValid;
        r.tempoValid = t.flags & kVstTempoValid;
        r.barsValid = t.flags & kVstBarsValid;
        r.loopValid = t.flags & kVstCyclePosValid;
        r.signatureValid = t.flags & kVstTimeSigValid;
        r.clockValid = t.flags & kVstClockValid;
        r.playing = t.flags & kVstTransportPlaying;
        r.looping = t.flags & kVstTransportCycleActive;
        r.changed = t.flags & kVstTransportChanged;
        SyncInfo& own = getSourceSyncInfo();
        HostTransport::fromPlugin(r, own);
        // prepare() runs on figures that came from the plug-in, so an exception there is caught
        // and reported, and the base class is still called afterwards.
        const bool ok = CallGuard::run(
            [&] { own.prepare(static_cast<int32_t>(dsp().bufferSize), dsp().sampleRate, getName()); });
        if (!ok)
            problems().reportFromProcessing(true, "Unknown exception in using VstTimeInfo from it");
    }
    SyncSource::connectListeners();
}

void NodletVST::clockTick(uint64_t stamp, int preClock)
{
    if (preClock || !opened || !isEnabled() || getProcessingMode() != ModeProcess || NodletRunState::fencedNow(*this))
        return;
    // Evaluates on the tick if the module has no output pins, or if it supplies time info and none
    // of its outputs is connected. A module with output pins and no time info is not evaluated
    // from here, even when nothing is connected.
    if (outputPins().empty() || (canSendVstTimeInfo && !anyOutputConnected))
        evaluateForStamp(stamp);
}

} // namespace tarvik
