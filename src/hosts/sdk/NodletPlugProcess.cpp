// One block of an SDK instance: MIDI copied into its fixed buffers, samples
// converted to floats where the build's samples are doubles, transport in
// and out, and the instance's MIDI back onto the output pins in time order.
// Nothing here allocates, waits or logs.
#include "hosts/sdk/NodletPlug.h"

#include "engine/NodletRunState.h"
#include "hosts/common/HostMidiBuffer.h"
#include "hosts/common/HostTransport.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "util/SyncInfo.h"

#include <algorithm>

namespace tarvik {

namespace {

// Stable in place and without a buffer: equal offsets keep their order.
void sortEventsByOffset(std::vector<MIDIEvent>& events)
{
    // An insertion sort: the event is copied out first because shifting overwrites its slot. With
    // offsets 0, 64, 32, the 64 moves to index 2 and the 32 lands at index 1. Comparing with > and
    // not >= is what keeps equal offsets in order.
    for (size_t i = 1; i < events.size(); ++i) {
        const MIDIEvent moving = events[i];
        size_t j = i;
        for (; j > 0 && events[j - 1].offset > moving.offset; --j)
            events[j] = events[j - 1];
        events[j] = moving;
    }
}

// Fills every field the instance can read for this block. The count to the next clock travels in
// samplesToNextBar, and reportFromSDK takes it from the same field, so both directions must change
// together.
void transportToSDK(const HostTransport& t, NodletSDKSyncInfo& out)
{
    out.samplePosition = t.samplePosition;
    out.sampleRate = t.sampleRate;
    out.systemTimeNanos = t.hostTimeNanos;
    out.ppqPosition = t.ppqPosition;
    out.tempo = t.tempo;
    out.barStart = t.barStart;
    out.loopStart = t.loopStart;
    out.loopEnd = t.loopEnd;
    out.numerator = t.numerator;
    out.denominator = t.denominator;
    out.samplesToNextClock = 0;
    out.samplesToNextBar = t.samplesToNextClock;
    out.playing = t.playing;
    out.looping = t.looping;
    out.changed = t.changed;
}

// The bundle's record carries no validity flags: every field counts.
HostTransport::PluginReport reportFromSDK(const NodletSDKSyncInfo& s)
{
    HostTransport::PluginReport r;
    r.samplePosition = s.samplePosition;
    r.sampleRate = s.sampleRate;
    r.hostTimeNanos = s.systemTimeNanos;
    r.ppqPosition = s.ppqPosition;
    r.tempo = s.tempo;
    r.barStart = s.barStart;
    r.loopStart = s.loopStart;
    r.loopEnd = s.loopEnd;
    r.numerator = static_cast<int32_t>(s.numerator);
    r.denominator = static_cast<int32_t>(s.denominator);
    r.samplesToNextClock = static_cast<int32_t>(s.samplesToNextBar);
    // The validity flags are set here for every group, so a field the bundle leaves alone counts
    // with whatever syncOut held before. That is why setupSync gives syncOut usable starting
    // values.
    r.hostTimeValid = r.ppqValid = r.tempoValid = r.barsValid = r.loopValid = true;
    r.signatureValid = r.clockValid = true;
    r.playing = s.playing != 0;
    r.looping = s.looping != 0;
    r.changed = s.changed != 0;
    return r;
}

} // namespace

void NodletPlug::copyMidiIn()
{
    // Events are appended at count, so the counts must return to 0 before each block or the last
    // block's events would be played again.
    for (NodletSDKMIDIBuffer& buffer : midiIn)
        buffer.count = 0;
    // The smaller of the two counts is used, so pin can index midiIn even if the module's inputs
    // and the buffers differ in number.
    const uint32_t pins = static_cast<uint32_t>(std::min<size_t>(midiIn.size(), getNumInputs(SignalMIDI)));
    uint64_t dropped = 0;
    HostMidiBuffer::forEachInput(midiPorts(), pins, [&](const MIDIEvent& e, uint32_t pin) {
        NodletSDKMIDIBuffer& buffer = midiIn[pin];
        // A full buffer keeps its earliest delivered events and drops the later ones. Drops are
        // summed in a local variable, so a flooded block costs one atomic addition and not one per
        // event.
        if (buffer.count >= kMaxEvents) {
            ++dropped;
            return;
        }
        buffer.events[buffer.count++] = NodletSDKMIDIEvent{e.status, e.data1, e.data2, e.data3, e.offset, e.cents};
    });
    if (dropped)
        droppedInput_.fetch_add(dropped, std::memory_order_relaxed);
}

void NodletPlug::copyMidiOut()
{
    for (size_t pin = 0; pin < midiOut.size(); ++pin) {
        const NodletSDKMIDIBuffer& buffer = midiOut[pin];
        std::vector<MIDIEvent>& events = getMIDIOutputEvents(pin);
        // The count was written by the bundle and may exceed the array; a count of 600 with room
        // for 512 would read only the first 512.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.count, kMaxEvents));
        for (size_t i = 0; i < n; ++i) {
            const NodletSDKMIDIEvent& in = buffer.events[i];
            MIDIEvent e;
            e.status = in.status;
            e.data1 = in.data1;
            e.data2 = in.data2;
            e.data3 = in.data3;
            e.offset = in.offset;
            e.cents = in.cents;
            HostMidiBuffer::deliver(events, e);
        }
        // Sorted once per pin after all events are in, because an instance may write them in any
        // time order.
        sortEventsByOffset(events);
    }
}

void NodletPlug::runInstance()
{
    const DSPInfo* dsp = getDSPInfo();
    if (!instance_->process || !dsp)
        return;
    // Has to cover the process call, since the instance may call the host back from inside it and
    // setFromPlugin then chooses its road by isProcessingThread.
    ProcessingScope scope(this);
    // Stays null when the instance does not follow sync or the block has no source, and the
    // instance then receives a null transport. lastTempo_ is updated only with a source, so it
    // carries the last followed tempo into the next block's transport.
    const NodletSDKSyncInfo* transport = nullptr;
    if (followsSync) {
        const HostTransport t = HostTransport::forBlock(getSyncInfo(), dsp->sampleRate, 0.0, lastTempo_);
        if (t.hasSource) {
            transportToSDK(t, syncIn);
            transport = &syncIn;
            lastTempo_ = t.tempo;
        }
    }
    const size_t block = dsp->bufferSize;
    const size_t ins = floatIn.size();
    const size_t outs = floatOut.size();
    if constexpr (sizeof(Sample) == sizeof(float)) {
        // With float samples the instance works directly on the module's lanes, so nothing is
        // copied. The pointers are fetched anew because the lanes may differ from block to block.
        for (size_t i = 0; i < ins; ++i)
            floatIn[i] = reinterpret_cast<float*>(samplePorts().in(i));
        for (size_t i = 0; i < outs; ++i)
            floatOut[i] = reinterpret_cast<float*>(samplePorts().out(i));
    } else {
        // With double samples the floatIn pointers lead into the module's own store, which must
        // hold at least bufferSize floats per pin.
        for (size_t i = 0; i < ins; ++i) {
            const Sample* from = samplePorts().in(i);
            float* to = floatIn[i];
            for (size_t k = 0; k < block; ++k)
                to[k] = static_cast<float>(from[k]);
        }
    }
    rebuildSpectralPointers();
    // An empty vector's data() need not be null, so a pin kind without pins is turned into an
    // explicit null for the instance.
    auto orNull = [](auto& v) { return v.empty() ? nullptr : v.data(); };
    runGuardedBlock(
        [&] {
            instance_->process(instance_, orNull(floatIn), orNull(floatOut), orNull(midiIn), orNull(midiOut),
                               orNull(frequencyIn), orNull(frequencyOut), orNull(magnitudeIn), orNull(magnitudeOut),
                               transport, &syncOut);
        },
        [&] {
            // When the guarded call fails, the block becomes silent and without MIDI. In a float
            // build the zeros go straight into the output lanes; in a double build the conversion
            // below carries them there.
            for (float* y : floatOut)
                std::fill(y, y + block, 0.0f);
            for (NodletSDKMIDIBuffer& buffer : midiOut)
                buffer.count = 0;
            postEvent(InstanceEvent::Redraw);
        });
    if constexpr (sizeof(Sample) != sizeof(float)) {
        for (size_t i = 0; i < outs; ++i) {
            const float* from = floatOut[i];
            Sample* to = samplePorts().out(i);
            for (size_t k = 0; k < block; ++k)
                to[k] = static_cast<Sample>(from[k]);
        }
    }
}

void NodletPlug::process()
{
    copyMidiIn();
    if (instance_ && isEnabled())
        runInstance();
    copyMidiOut();
}

// The instance's latest transport report has to be in the module's own sync info before the base
// class connects the listeners, or they would start from an older position.
void NodletPlug::connectListeners()
{
    const DSPInfo* dsp = getDSPInfo();
    if (instance_ && isSyncSource_ && dsp) {
        SyncInfo& own = getSourceSyncInfo();
        HostTransport::fromPlugin(reportFromSDK(syncOut), own);
        // The completed fields follow from the bundle's; a record that makes
        // no sense is reset (logged by nobody here: this is processing).
        own.prepare(static_cast<int32_t>(dsp->bufferSize), dsp->sampleRate, nullptr);
    }
    SyncSource::connectListeners();
}

void NodletPlug::clockTick(uint64_t stamp, int preClock)
{
    // Registered as a post-clock listener, the module does its work only on ticks with preClock 0.
    // The inputs are gathered before process because no downstream module pulls this one.
    if (preClock || getProcessingMode() != ModeProcess || NodletRunState::fencedNow(*this))
        return;
    gatherInputs(stamp, true);
    process();
}

} // namespace tarvik
