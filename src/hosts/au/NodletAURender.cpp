// One block of the unit: MIDI in, rendering of every output bus, and the
// unit's callbacks for input audio, transport and MIDI out.
#include "hosts/au/NodletAU.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/events/MIDIEvent.h"
#include "platform/hosttime/PHostTime.h"
#include "util/SyncInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

using namespace au;

void NodletAU::process()
{
    if (!unit || !isEnabled())
        return;
    ProcessingScope scope(this);
    const uint32_t block = getDSPInfo()->bufferSize;
    blockHostTime.store(PHostTimeNanos(), std::memory_order_relaxed);
    const bool offline = getDSPInfo()->offline != 0;
    if (offlineRender.exchange(offline, std::memory_order_relaxed) != offline) {
        const uint32_t value = offline ? 1 : 0;
        if (unit->setProperty(kPropertyOfflineRender, kScopeGlobal, 0, &value, sizeof value) == kErrInitialized)
            problems_.errorLineFromProcessing("kAudioUnitProperty_OfflineRender failed");
    }
    if (speech_ && offline)
        awaitSpeechWork();
    if (getNumInputs(SignalMIDI) > 0 && speech_) {
        // The speech unit takes no MIDI: its notes become speech work.
        captureSpeechNotes();
    } else if (getNumInputs(SignalMIDI) > 0) {
        if (notesOffPending.exchange(false)) {
            for (uint32_t channel = 0; channel < 16; ++channel) {
                unit->midiEvent(0xB0 + channel, 123, 0, 0);
                unit->midiEvent(0xB0 + channel, 120, 0, 0);
            }
        }
        for (const MIDIEvent& e : getMIDIInputEvents(0))
            unit->midiEvent(e.status, e.data1, e.data2,
                            static_cast<uint32_t>(std::clamp<int32_t>(e.offset, 0, int32_t(block) - 1)));
    }
    uint32_t flags = 0;
    if (componentDescription.type == kTypeMIDIProcessor) {
        if (!outputBufferLists.empty())
            unit->render(&flags, &timeStamp, 0, block, reinterpret_cast<PAUBufferList*>(outputBufferLists[0].get()));
    } else {
        for (uint32_t i = 0; i < outputBusCount && i < outputBufferLists.size(); ++i) {
            const auto it = outputBusMap.find(i);
            if (it == outputBusMap.end())
                continue;
            const uint32_t first = it->second.first, count = it->second.second;
            auto* list = reinterpret_cast<PAUBufferList*>(outputBufferLists[i].get());
            // A unit may repoint buffers; each block starts from our own.
            for (uint32_t j = 0; j < count && j < list->numberBuffers; ++j) {
                list->buffers[j].dataByteSize = block * 4;
                list->buffers[j].data =
                    first + j < unitOutputChannels ? outputChannels.data() + size_t(first + j) * block : nullptr;
            }
            flags = 0;
            unit->render(&flags, &timeStamp, i, block, list);
            for (uint32_t j = 0; j < count && first + j < unitOutputChannels; ++j) {
                Sample* out = getSampleOutputBuffer(first + j);
                const float* data = j < list->numberBuffers ? static_cast<const float*>(list->buffers[j].data) : nullptr;
                if (data) {
                    for (uint32_t t = 0; t < block; ++t)
                        out[t] = static_cast<Sample>(data[t]);
                    continue;
                }
                const size_t mark = size_t(i) * kMaxChannels + j;
                if (mark < reportedNullBuffers.size() && !reportedNullBuffers[mark]) {
                    char line[ProblemReporter::kTextBytes];
                    std::snprintf(line, sizeof line, "%s Buffer %u.%u is 0", getInstanceName().c_str(), i, j);
                    problems_.errorLineFromProcessing(line);
                    reportedNullBuffers[mark] = 1;
                }
                for (uint32_t t = 0; t < block; ++t)
                    out[t] = 0;
            }
        }
    }
    timeStamp.sampleTime += block;
    if (unitOutputChannels < getNumOutputs(SignalSample) && block > 0) {
        Sample* pin = getSampleOutputBuffer(unitOutputChannels);
        if (pin[0] != latencySamples)
            for (uint32_t t = 0; t < block; ++t)
                pin[t] = latencySamples;
    }
}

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
            const uint32_t room = std::min(n, data->buffers[c].dataByteSize / 4);
            for (uint32_t t = 0; t < room; ++t)
                to[t] = static_cast<float>(from[t]);
        }
    }
    if (flags && self->connectedSampleInputs.load(std::memory_order_relaxed) == 0)
        *flags = kRenderOutputIsSilence;
    return kNoErr;
}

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
    const SyncInfo* info = self->getSyncInfo();
    if (beat)
        *beat = info ? info->ppqPos : 0.0;
    if (tempo)
        *tempo = info ? info->tempo : 120.0;
    return kNoErr;
}

int32_t NodletAU::musicalTimeLocationCallback(void* userData, uint32_t* toNextBeat, float* numerator,
                                              uint32_t* denominator, double* downbeat)
{
    auto* self = static_cast<NodletAU*>(userData);
    if (!self)
        return kErrParam;
    self->markSyncRequested();
    const SyncInfo* info = self->getSyncInfo();
    if (!info) {
        if (toNextBeat)
            *toNextBeat = 0;
        if (numerator)
            *numerator = 4.0f;
        if (denominator)
            *denominator = 4;
        if (downbeat)
            *downbeat = 0.0;
        return kNoErr;
    }
    double bar = info->timeSigDenominator != 0 ? info->timeSigNumerator * 4.0 / info->timeSigDenominator : 0.0;
    if (!(bar > 0.0))
        bar = 4.0;
    const double position = info->ppqPos;
    const double next = std::min(std::ceil(position), info->barStartPos + bar);
    const double rate = self->getDSPInfo() ? self->getDSPInfo()->sampleRate : 44100.0;
    double samples = info->tempo > 0.0 ? (next - position) * rate / (info->tempo / 60.0) : 0.0;
    if (!(samples > 0.0))
        samples = 0.0;
    if (toNextBeat)
        *toNextBeat = static_cast<uint32_t>(std::min(samples, 4294967295.0));
    if (numerator)
        *numerator = static_cast<float>(info->timeSigNumerator);
    if (denominator)
        *denominator = static_cast<uint32_t>(info->timeSigDenominator);
    if (downbeat)
        *downbeat = info->barStartPos;
    return kNoErr;
}

int32_t NodletAU::transportStateCallback(void* userData, uint8_t* playing, uint8_t* changed, double* sample,
                                         uint8_t* cycling, double* cycleStart, double* cycleEnd)
{
    auto* self = static_cast<NodletAU*>(userData);
    if (!self)
        return kErrParam;
    self->markSyncRequested();
    const SyncInfo* info = self->getSyncInfo();
    if (!info)
        return kErrCannotDoInCurrentContext;
    if (playing)
        *playing = info->playing;
    if (changed)
        *changed = info->changed;
    if (sample)
        *sample = info->samplePosition;
    if (cycling)
        *cycling = info->looping;
    if (info->looping) {
        if (cycleStart)
            *cycleStart = info->loopStart;
        if (cycleEnd)
            *cycleEnd = info->loopEnd;
    }
    return kNoErr;
}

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
        const uint16_t length = std::min<uint16_t>(packet->length, sizeof packet->data);
        uint16_t i = 0;
        while (i < length) {
            const uint8_t status = packet->data[i];
            if (!(status & 0x80)) {
                ++i;
                continue;
            }
            MIDIEvent e;
            e.status = status;
            e.data1 = i + 1 < length ? packet->data[i + 1] : 0;
            e.data2 = i + 2 < length ? packet->data[i + 2] : 0;
            // The unit's time stamps are offsets in the block: kept inside it.
            e.offset = static_cast<int32_t>(std::min<uint32_t>(t, block > 0 ? block - 1 : 0));
            e.hostTime = hostTime + static_cast<uint64_t>(double(t) * 1e9 / rate);
            if (out.size() < out.capacity())
                out.push_back(e);
            else
                self->droppedMidiOut_.fetch_add(1, std::memory_order_relaxed);
            uint16_t length2 = 1;
            const uint8_t kind = status & 0xF0;
            if (kind == 0x80 || kind == 0x90 || kind == 0xA0 || kind == 0xB0 || kind == 0xE0 || status == 0xF2)
                length2 = 3;
            else if (kind == 0xC0 || kind == 0xD0 || status == 0xF1 || status == 0xF3)
                length2 = 2;
            else if (status == 0xF0) {
                length2 = 1;
                while (i + length2 < length && !(packet->data[i + length2] & 0x80))
                    ++length2;
            }
            i = static_cast<uint16_t>(i + length2);
        }
    }
    return kNoErr;
}

void NodletAU::start()
{
    if (unit)
        unit->reset(kScopeGlobal, 0);
    std::fill(reportedNullBuffers.begin(), reportedNullBuffers.end(), 0);
}

void NodletAU::stop()
{
    Nodlet::stop();
    notesOffPending = true;
}

} // namespace tarvik
