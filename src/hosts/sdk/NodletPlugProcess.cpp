// One block of an SDK instance: MIDI copied into its fixed buffers, samples
// converted to floats where the build's samples are doubles, transport in
// and out, and the instance's MIDI back onto the output pins in time order.
// Nothing here allocates, waits or logs.
#include "hosts/sdk/NodletPlug.h"

#include "model/context/DSPInfo.h"
#include "model/events/EventOverflow.h"
#include "util/SyncInfo.h"

#include <algorithm>

namespace tarvik {

namespace {

// Stable in place and without a buffer: equal offsets keep their order.
void sortEventsByOffset(std::vector<MIDIEvent>& events)
{
    for (size_t i = 1; i < events.size(); ++i) {
        const MIDIEvent moving = events[i];
        size_t j = i;
        for (; j > 0 && events[j - 1].offset > moving.offset; --j)
            events[j] = events[j - 1];
        events[j] = moving;
    }
}

void syncToSDK(const SyncInfo& s, NodletSDKSyncInfo& out)
{
    out.samplePosition = s.samplePosition;
    out.sampleRate = s.sampleRate;
    out.systemTimeNanos = s.hostTime;
    out.ppqPosition = s.ppqPos;
    out.tempo = s.tempo;
    out.barStart = s.barStartPos;
    out.loopStart = s.loopStart;
    out.loopEnd = s.loopEnd;
    out.numerator = s.timeSigNumerator;
    out.denominator = s.timeSigDenominator;
    out.samplesToNextClock = s.reserved72;
    out.samplesToNextBar = s.samplesToNextBar;
    out.playing = s.playing;
    out.looping = s.looping;
    out.changed = s.changed;
}

void syncFromSDK(const NodletSDKSyncInfo& s, SyncInfo& out)
{
    out.samplePosition = s.samplePosition;
    out.sampleRate = s.sampleRate;
    out.hostTime = s.systemTimeNanos;
    out.ppqPos = s.ppqPosition;
    out.tempo = s.tempo;
    out.barStartPos = s.barStart;
    out.loopStart = s.loopStart;
    out.loopEnd = s.loopEnd;
    out.timeSigNumerator = static_cast<int32_t>(s.numerator);
    out.timeSigDenominator = static_cast<int32_t>(s.denominator);
    out.samplesToNextBar = static_cast<int32_t>(s.samplesToNextBar);
    out.playing = s.playing;
    out.looping = s.looping;
    out.changed = s.changed;
}

} // namespace

void NodletPlug::copyMidiIn()
{
    for (size_t pin = 0; pin < midiIn.size(); ++pin) {
        const std::vector<MIDIEvent>& events = getMIDIInputEvents(pin);
        NodletSDKMIDIBuffer& buffer = midiIn[pin];
        const size_t n = std::min(events.size(), kMaxEvents);
        if (events.size() > n)
            droppedInput_.fetch_add(events.size() - n, std::memory_order_relaxed);
        buffer.count = n;
        for (size_t i = 0; i < n; ++i) {
            const MIDIEvent& e = events[i];
            buffer.events[i] = NodletSDKMIDIEvent{e.status, e.data1, e.data2, e.data3, e.offset, e.cents};
        }
    }
}

void NodletPlug::copyMidiOut()
{
    for (size_t pin = 0; pin < midiOut.size(); ++pin) {
        const NodletSDKMIDIBuffer& buffer = midiOut[pin];
        std::vector<MIDIEvent>& events = getMIDIOutputEvents(pin);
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
            pushBounded(events, e);
        }
        sortEventsByOffset(events);
    }
}

void NodletPlug::runInstance()
{
    const DSPInfo* dsp = getDSPInfo();
    if (!instance_->process || !dsp)
        return;
    ProcessingScope scope(this);
    const NodletSDKSyncInfo* transport = nullptr;
    if (followsSync) {
        if (const SyncInfo* source = getSyncInfo()) {
            syncToSDK(*source, syncIn);
            transport = &syncIn;
        }
    }
    const size_t block = dsp->bufferSize;
    const size_t ins = floatIn.size();
    const size_t outs = floatOut.size();
    if constexpr (sizeof(Sample) == sizeof(float)) {
        for (size_t i = 0; i < ins; ++i)
            floatIn[i] = reinterpret_cast<float*>(samplePorts().in(i));
        for (size_t i = 0; i < outs; ++i)
            floatOut[i] = reinterpret_cast<float*>(samplePorts().out(i));
    } else {
        for (size_t i = 0; i < ins; ++i) {
            const Sample* from = samplePorts().in(i);
            float* to = floatIn[i];
            for (size_t k = 0; k < block; ++k)
                to[k] = static_cast<float>(from[k]);
        }
    }
    rebuildSpectralPointers();
    auto orNull = [](auto& v) { return v.empty() ? nullptr : v.data(); };
    instance_->process(instance_, orNull(floatIn), orNull(floatOut), orNull(midiIn), orNull(midiOut),
                       orNull(frequencyIn), orNull(frequencyOut), orNull(magnitudeIn), orNull(magnitudeOut),
                       transport, &syncOut);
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

void NodletPlug::connectListeners()
{
    const DSPInfo* dsp = getDSPInfo();
    if (instance_ && isSyncSource_ && dsp) {
        SyncInfo& own = getSourceSyncInfo();
        syncFromSDK(syncOut, own);
        // The completed fields follow from the bundle's; a record that makes
        // no sense is reset (logged by nobody here: this is processing).
        own.prepare(static_cast<int32_t>(dsp->bufferSize), dsp->sampleRate, nullptr);
    }
    SyncSource::connectListeners();
}

void NodletPlug::clockTick(uint64_t stamp, int preClock)
{
    if (preClock || getProcessingMode() != ModeProcess)
        return;
    gatherInputs(stamp, true);
    process();
}

} // namespace tarvik
