// One block of the unit: MIDI in, rendering of every output bus, and the
// unit's callbacks for input audio, transport and MIDI out.
#include "hosts/au/NodletAU.h"
#include "hosts/common/HostMidiBuffer.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/events/MIDIEvent.h"
#include "platform/hosttime/PHostTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

using namespace au;

// Renders one block of the unit: process() stamps the host time, passes MIDI input on or captures
// it as speech notes, then renders the output buses. The unit calls back through the static
// functions below for input audio, tempo, transport and MIDI output. Those callbacks work from
// getDSPInfo() and blockHostTime, so the time is stored before the unit is asked for anything. The
// second lambda given to runGuardedBlock zeroes the sample outputs, so a half-rendered block does
// not stay in them.
void NodletAU::process()
{
    if (!unit || !isEnabled())
        return;
    // While a relink is pending the unit is not called and the outputs stay silent. Returning here
    // also leaves timeStamp alone, so the unit's sample time continues without a jump afterwards.
    if (relinkPending.load(std::memory_order_acquire)) {
        // The latency pin is not where the pins say.
        for (uint32_t i = 0; i < getNumOutputs(SignalSample); ++i)
            if (Sample* y = getSampleOutputBuffer(i))
                std::memset(y, 0, getDSPInfo()->bufferSize * sizeof(Sample));
        return;
    }
    ProcessingScope scope(this);
    const uint32_t block = getDSPInfo()->bufferSize;
    blockHostTime.store(PHostTimeNanos(), std::memory_order_relaxed);
    const bool offline = getDSPInfo()->offline != 0;
    runGuardedBlock(
        [&] {
            // The exchange makes the property call happen only when the mode changes: false to
            // true sends 1 once, and further offline blocks send nothing.
            if (offlineRender.exchange(offline, std::memory_order_relaxed) != offline) {
                const uint32_t value = offline ? 1 : 0;
                if (unit->setProperty(kPropertyOfflineRender, kScopeGlobal, 0, &value, sizeof value) == kErrInitialized)
                    problems().errorLineFromProcessing("kAudioUnitProperty_OfflineRender failed");
            }
            // Waits before this block's notes are captured, so speech queued by earlier blocks has
            // a chance to start before this block is rendered.
            if (speech_ && offline)
                awaitSpeechWork();
            if (getNumInputs(SignalMIDI) > 0 && speech_)
                captureSpeechNotes();  // the speech unit takes no MIDI: its notes become speech work
            else if (getNumInputs(SignalMIDI) > 0)
                sendMidi(block);
            renderOutputs(block);
        },
        [this] {
            for (uint32_t i = 0; i < getNumOutputs(SignalSample); ++i)
                if (Sample* y = getSampleOutputBuffer(i))
                    std::fill(y, y + getDSPInfo()->bufferSize, Sample(0));
            postEvent(InstanceEvent::Redraw);
        });
    // Stored after rendering, so transport queries made while the block renders are all given the
    // tempo of the block before.
    lastTempo_ = blockTransport().tempo;
    // A block of 256 samples that starts at sample time 1024 is followed by one at 1280.
    timeStamp.sampleTime += block;
    // The pin after the unit's own channels carries the latency in samples. It is filled with a
    // single value, so its first sample tells whether the block has to be rewritten.
    if (unitOutputChannels < getNumOutputs(SignalSample) && block > 0) {
        Sample* pin = getSampleOutputBuffer(unitOutputChannels);
        if (pin[0] != latencySamples)
            for (uint32_t t = 0; t < block; ++t)
                pin[t] = latencySamples;
    }
}

void NodletAU::sendMidi(uint32_t block)
{
    // stop() sets this flag and the exchange clears it, so the messages go out once. They precede
    // the block's own events, which would otherwise be cut off as well.
    if (notesOffPending.exchange(false)) {
        for (uint32_t channel = 0; channel < 16; ++channel) {
            // Controller 123 is All Notes Off and 120 is All Sound Off, sent per channel: channel
            // index 2 uses status 0xB2.
            unit->midiEvent(0xB0 + channel, 123, 0, 0);
            unit->midiEvent(0xB0 + channel, 120, 0, 0);
        }
    }
    // A unit has one MIDI input.
    HostMidiBuffer::forEachInput(midiPorts(), 1, [&](const MIDIEvent& e, uint32_t) {
        // Offsets are kept inside the block: with 256 samples, 300 becomes 255 and -4 becomes 0.
        unit->midiEvent(e.status, e.data1, e.data2,
                        static_cast<uint32_t>(std::clamp<int32_t>(e.offset, 0, int32_t(block) - 1)));
    });
}

// Renders bus by bus into the float buffers of outputChannels, then converts the result to Sample
// in the output pins. Channels for which the unit leaves no data are silenced.
void NodletAU::renderOutputs(uint32_t block)
{
    uint32_t flags = 0;
    // A MIDI processor is rendered on bus 0 just to make it run; no samples are copied to output
    // pins.
    if (componentDescription.type == kTypeMIDIProcessor) {
        if (!outputBufferLists.empty())
            unit->render(&flags, &timeStamp, 0, block, reinterpret_cast<PAUBufferList*>(outputBufferLists[0].get()));
        return;
    }
    for (uint32_t i = 0; i < outputBusCount && i < outputBufferLists.size(); ++i) {
        const auto it = outputBusMap.find(i);
        if (it == outputBusMap.end())
            continue;
        const uint32_t first = it->second.first, count = it->second.second;
        auto* list = reinterpret_cast<PAUBufferList*>(outputBufferLists[i].get());
        // A unit may repoint buffers; each block starts from our own.
        for (uint32_t j = 0; j < count && j < list->numberBuffers; ++j) {
            list->buffers[j].dataByteSize = block * 4;
            // outputChannels holds the channels one after another, a block each: with first 2, j 1
            // and 256 samples, the data starts at index 768. Channels beyond unitOutputChannels
            // get a null pointer.
            list->buffers[j].data =
                first + j < unitOutputChannels ? outputChannels.data() + size_t(first + j) * block : nullptr;
        }
        // The unit receives a pointer to flags, so they are cleared to keep one bus's result from
        // reaching the next.
        flags = 0;
        unit->render(&flags, &timeStamp, i, block, list);
        for (uint32_t j = 0; j < count && first + j < unitOutputChannels; ++j) {
            Sample* out = getSampleOutputBuffer(first + j);
            // The pointer is read from the list again, because after render it may no longer point
            // into outputChannels.
            const float* data = j < list->numberBuffers ? static_cast<const float*>(list->buffers[j].data) : nullptr;
            if (data) {
                for (uint32_t t = 0; t < block; ++t)
                    out[t] = static_cast<Sample>(data[t]);
                continue;
            }
            // One mark per bus and channel limits the error line to the first null buffer; without
            // it the same line would be reported each block. start() clears the marks.
            const size_t mark = size_t(i) * kMaxChannels + j;
            if (mark < reportedNullBuffers.size() && !reportedNullBuffers[mark]) {
                char line[ProblemReporter::kTextBytes];
                std::snprintf(line, sizeof line, "%s Buffer %u.%u is 0", getInstanceName().c_str(), i, j);
                problems().errorLineFromProcessing(line);
                reportedNullBuffers[mark] = 1;
            }
            // Without this the pin would repeat whatever an earlier block left in it.
            for (uint32_t t = 0; t < block; ++t)
                out[t] = 0;
        }
    }
}

// Works out the transport from the sync info and the stored block time rather than the current
// clock, so several queries within one block refer to the same moment. Without DSP info the rate
// falls back to 44100.
HostTransport NodletAU::blockTransport() const
{
    const double rate = getDSPInfo() ? getDSPInfo()->sampleRate : 44100.0;
    return HostTransport::forBlock(getSyncInfo(), rate, static_cast<double>(blockHostTime.load(std::memory_order_relaxed)),
                                   lastTempo_);
}

// Fills the unit's input buffers from the sample input pins mapped to the bus, converting Sample
// to float.
int32_t NodletAU::renderInputCallback(void* refCon, uint32_t* flags, const PAUTimeStamp*, uint32_t bus,
                                      uint32_t frames, PAUBufferList* data)
{
    auto* self = static_cast<NodletAU*>(refCon);
    if (!self || !data)
        return kErrParam;
    const auto it = self->inputBusMap.find(bus);
    if (it != self->inputBusMap.end()) {
        const uint32_t first = it->second.first, count = it->second.second;
        const uint32_t block = self->getDSPInfo() ? self->getDSPInfo()->bufferSize : 0;
        const uint32_t n = std::min(frames, block);
        for (uint32_t c = 0; c < count && c < data->numberBuffers; ++c) {
            auto* to = static_cast<float*>(data->buffers[c].data);
            if (!to || first + c >= self->getNumInputs(SignalSample))
                continue;
            const Sample* from = self->getSampleInput(first + c);
            // The buffer's byte size limits the copy too: 512 bytes hold 128 floats, so a request
            // for 256 frames copies 128.
            const uint32_t room = std::min(n, data->buffers[c].dataByteSize / 4);
            for (uint32_t t = 0; t < room; ++t)
                to[t] = static_cast<float>(from[t]);
        }
    }
    // Marks the input as silent when no sample input is connected, provided the unit passed a
    // flags pointer.
    if (flags && self->connectedSampleInputs.load(std::memory_order_relaxed) == 0)
        *flags = kRenderOutputIsSilence;
    return kNoErr;
}

// The first transport query posts the redraw and the command; later ones return at the exchange,
// so frequent callbacks do not flood the event queue.
void NodletAU::markSyncRequested()
{
    if (syncRequested.exchange(true))
        return;
    // The flag itself changes on the GUI thread, which reads it (the command).
    postEvent(InstanceEvent::Redraw);
    InstanceEvent event(InstanceEvent::ModuleCommand, uidRef());
    event.setText("QXN_syncable_state_change");
    postEvent(event.kind, &event);
}

int32_t NodletAU::beatAndTempoCallback(void* userData, double* beat, double* tempo)
{
    auto* self = static_cast<NodletAU*>(userData);
    if (!self)
        return kErrParam;
    self->markSyncRequested();
    const HostTransport t = self->blockTransport();
    // The unit may pass null for a value it does not want, here and in the two callbacks below.
    if (beat)
        *beat = t.ppqPosition;
    if (tempo)
        *tempo = t.tempo;
    return kNoErr;
}

int32_t NodletAU::musicalTimeLocationCallback(void* userData, uint32_t* toNextBeat, float* numerator,
                                              uint32_t* denominator, double* downbeat)
{
    auto* self = static_cast<NodletAU*>(userData);
    if (!self)
        return kErrParam;
    self->markSyncRequested();
    const HostTransport t = self->blockTransport();
    const double rate = self->getDSPInfo() ? self->getDSPInfo()->sampleRate : 44100.0;
    // Capped at the largest uint32_t, since converting a larger double to that type is undefined.
    if (toNextBeat)
        *toNextBeat = static_cast<uint32_t>(std::min(t.samplesToNextBeat(rate), 4294967295.0));
    if (numerator)
        *numerator = static_cast<float>(t.numerator);
    if (denominator)
        *denominator = static_cast<uint32_t>(t.denominator);
    if (downbeat)
        *downbeat = t.barStart;
    return kNoErr;
}

int32_t NodletAU::transportStateCallback(void* userData, uint8_t* playing, uint8_t* changed, double* sample,
                                         uint8_t* cycling, double* cycleStart, double* cycleEnd)
{
    auto* self = static_cast<NodletAU*>(userData);
    if (!self)
        return kErrParam;
    self->markSyncRequested();
    const HostTransport t = self->blockTransport();
    // Without a transport source the caller gets an error and its variables stay unwritten.
    if (!t.hasSource)
        return kErrCannotDoInCurrentContext;
    if (playing)
        *playing = t.playing;
    if (changed)
        *changed = t.changed;
    if (sample)
        *sample = t.samplePosition;
    if (cycling)
        *cycling = t.looping;
    // The loop bounds are written only while looping; otherwise the caller's values stay as they
    // were.
    if (t.looping) {
        if (cycleStart)
            *cycleStart = t.loopStart;
        if (cycleEnd)
            *cycleEnd = t.loopEnd;
    }
    return kNoErr;
}

// Splits the unit's packets into single MIDI events for the output pin. The bytes 90 3C 64 80 3C
// 00 in one packet give two events, with i going from 0 to 3 to 6.
int32_t NodletAU::midiOutputCallback(void* userData, const PAUTimeStamp*, uint32_t output,
                                     const PAUMIDIPacketList* packets)
{
    auto* self = static_cast<NodletAU*>(userData);
    if (!self || output >= self->getNumOutputs(SignalMIDI) || !packets)
        return kErrParam;
    std::vector<MIDIEvent>& out = self->getMIDIOutputEvents(output);
    const uint32_t block = self->getDSPInfo() ? self->getDSPInfo()->bufferSize : 1;
    const double rate = self->getDSPInfo() ? self->getDSPInfo()->sampleRate : 44100.0;
    const uint64_t hostTime = self->blockHostTime.load(std::memory_order_relaxed);
    const uint32_t count = std::min<uint32_t>(packets->numPackets, 65536);
    const PAUMIDIPacket* packet = packets->packet;
    for (uint32_t k = 0; k < count; ++k, packet = nextPacket(packet)) {
        const uint32_t t = static_cast<uint32_t>(packet->timeStamp);
        // Limited to the packet's data array, so the byte walk cannot run past it whatever length
        // is stated.
        const uint16_t length = std::min<uint16_t>(packet->length, sizeof packet->data);
        uint16_t i = 0;
        while (i < length) {
            const uint8_t status = packet->data[i];
            // Bytes below 0x80 found where a status is expected are passed over one at a time.
            if (!(status & 0x80)) {
                ++i;
                continue;
            }
            MIDIEvent e;
            e.status = status;
            // Data bytes that the packet does not contain become 0.
            e.data1 = i + 1 < length ? packet->data[i + 1] : 0;
            e.data2 = i + 2 < length ? packet->data[i + 2] : 0;
            // The unit's time stamps are offsets in the block: kept inside it.
            e.offset = static_cast<int32_t>(std::min<uint32_t>(t, block > 0 ? block - 1 : 0));
            // Uses the time stamp before clamping: 441 samples at 44100 Hz add 10,000,000 ns to
            // the block's time.
            e.hostTime = hostTime + static_cast<uint64_t>(double(t) * 1e9 / rate);
            // An event that is not accepted is counted in an atomic, which costs no waiting here.
            if (!HostMidiBuffer::deliver(out, e))
                self->droppedMidiOut_.fetch_add(1, std::memory_order_relaxed);
            uint16_t length2 = 1;
            const uint8_t kind = status & 0xF0;
            if (kind == 0x80 || kind == 0x90 || kind == 0xA0 || kind == 0xB0 || kind == 0xE0 || status == 0xF2)
                length2 = 3;
            else if (kind == 0xC0 || kind == 0xD0 || status == 0xF1 || status == 0xF3)
                length2 = 2;
            else if (status == 0xF0) {
                // A system exclusive message runs up to the next byte with its high bit set. For
                // F0 7E 7F 09 F7 the length is 4, the event carries 7E and 7F, and F7 becomes an
                // event of its own.
                length2 = 1;
                while (i + length2 < length && !(packet->data[i + length2] & 0x80))
                    ++length2;
            }
            i = static_cast<uint16_t>(i + length2);
        }
    }
    return kNoErr;
}

// Resets the unit and clears the marks, so a channel without data is reported again after each
// start.
void NodletAU::start()
{
    if (unit)
        unit->reset(kScopeGlobal, 0);
    std::fill(reportedNullBuffers.begin(), reportedNullBuffers.end(), 0);
}

// Only leaves a request; the notes are ended by sendMidi() in a later block, so the unit is not
// called from here.
void NodletAU::stop()
{
    Nodlet::stop();
    notesOffPending = true;
}

} // namespace tarvik
