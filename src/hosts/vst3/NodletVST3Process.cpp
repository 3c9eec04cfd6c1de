// One block through the plug-in: transport, audio in, MIDI as notes and
// parameter points, the plug-in's processing, audio out, and what the plug-in
// reports (values for its controller, notes, latency).
#include "hosts/vst3/NodletVST3.h"

#include "hosts/common/HostMidiBuffer.h"
#include "hosts/common/HostTransport.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/parameters/Parameter.h"
#include "platform/hosttime/PHostTime.h"

#include <cstring>
#include <type_traits>

namespace tarvik {

using namespace vst3;

namespace {

// The single-precision 1/127 the MIDI values are scaled with.
constexpr float kOneOver127 = 1.0f / 127.0f;

// The mask drops the status bit, so the result stays between 0 and 1: 64 gives about 0.504 and 127
// gives 1.
double midiValue(uint8_t data)
{
    return static_cast<double>(static_cast<float>(data & 0x7F) * kOneOver127);
}

} // namespace

// Describes this block's transport to the plug-in. getDSPInfo() must not be null here, which
// process() tests before anything else.
void NodletVST3::fillContext()
{
    ProcessContext& c = processContext_;
    const DSPInfo& dsp = *getDSPInfo();
    // Assigned afresh for each block and only added to below, so flags such as kPlaying cannot
    // linger from the block before.
    c.state = ProcessContext::kSystemTimeValid | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
    c.sampleRate = dsp.sampleRate;
    const SyncInfo* sync = getSyncSource() ? getSyncInfo() : nullptr;
    // Standing alone, the project time is the running block count.
    const uint64_t stamp = getCurrentStamp();
    const HostTransport t = HostTransport::forBlock(sync, dsp.sampleRate, static_cast<double>(PHostTimeNanos()),
                                                    0.0, stamp == INT64_MAX ? 0.0 : static_cast<double>(stamp));
    // Reset first, so the bounds of an earlier loop do not remain once looping stops.
    c.cycleStartMusic = 0.0;
    c.cycleEndMusic = 0.0;
    if (t.hasSource) {
        c.state |= ProcessContext::kProjectTimeMusicValid | ProcessContext::kClockValid;
        // The bar position is written below in any case, but the plug-in is told to rely on it
        // only while the transport plays.
        if (t.playing)
            c.state |= ProcessContext::kPlaying | ProcessContext::kBarPositionValid;
        if (t.looping) {
            c.state |= ProcessContext::kCycleActive | ProcessContext::kCycleValid;
            c.cycleStartMusic = t.loopStart;
            c.cycleEndMusic = t.loopEnd;
        }
    }
    c.projectTimeSamples = HostTransport::whole(t.samplePosition);
    c.continousTimeSamples = t.hasSource ? c.projectTimeSamples : 0;
    c.systemTime = HostTransport::whole(t.hostTimeNanos);
    c.projectTimeMusic = t.ppqPosition;
    c.barPositionMusic = t.barStart;
    c.tempo = t.tempo;
    c.timeSigNumerator = t.numerator;
    c.timeSigDenominator = t.denominator;
    c.samplesToNextClock = t.samplesToNextClock;
}

// Fills the plug-in's own input buffers from the pins. The channels of a bus lie on consecutive
// pins: with firstPin 2, channel 1 reads pin 3.
void NodletVST3::copyIn()
{
    const size_t block = getDSPInfo()->bufferSize;
    for (int32 b = 0; b < processData_.numInputs; ++b) {
        const BusPinRange& bus = inputBuses_[static_cast<uint32_t>(b)];
        AudioBusBuffers& buffers = inputBusBuffers_[static_cast<size_t>(b)];
        for (int32 c = 0; c < bus.channelCount; ++c) {
            // A null input has to be written as silence, because the buffer still holds what an
            // earlier block left in it.
            const Sample* x = getSampleInput(static_cast<size_t>(bus.firstPin + c));
            if (process32_) {
                float* y = buffers.channelBuffers32[c];
                for (size_t s = 0; s < block; ++s)
                    y[s] = x ? static_cast<float>(x[s]) : 0.0f;
            } else if (x) {
                // A plain byte copy, which relies on Sample having the layout of the plug-in's
                // 64-bit samples.
                std::memcpy(buffers.channelBuffers64[c], x, block * sizeof(Sample));
            } else {
                std::memset(buffers.channelBuffers64[c], 0, block * sizeof(Sample));
            }
        }
    }
}

// The reverse of copyIn, run only after a block that succeeded. Pins without an output buffer are
// skipped.
void NodletVST3::copyOut()
{
    const size_t block = getDSPInfo()->bufferSize;
    for (int32 b = 0; b < processData_.numOutputs; ++b) {
        const BusPinRange& bus = outputBuses_[static_cast<uint32_t>(b)];
        AudioBusBuffers& buffers = outputBusBuffers_[static_cast<size_t>(b)];
        for (int32 c = 0; c < bus.channelCount; ++c) {
            Sample* y = getSampleOutputBuffer(static_cast<size_t>(bus.firstPin + c));
            if (!y)
                continue;
            if (process32_) {
                const float* x = buffers.channelBuffers32[c];
                for (size_t s = 0; s < block; ++s)
                    y[s] = static_cast<Sample>(x[s]);
            } else {
                std::memcpy(y, buffers.channelBuffers64[c], block * sizeof(Sample));
            }
        }
    }
}

void NodletVST3::addNote(const MIDIEvent& event, uint8_t port)
{
    // Stable order by offset: after every note at the same or an earlier
    // offset; when the list is full the last one falls off.
    size_t at = noteCount_;
    while (at > 0 && notes_[at - 1].offset > event.offset)
        --at;
    // True only when the list is full and the event is not earlier than any note in it, so the
    // event itself is what gets dropped.
    if (at >= notes_.size())
        return;
    // In a full list of four with offsets 0, 10, 20 and 30, an event at 15 has at = 2 and last =
    // 3. The 20 moves over the 30, the event takes its place, and 0, 10, 15, 20 remain.
    const size_t last = noteCount_ < notes_.size() ? noteCount_ : notes_.size() - 1;
    for (size_t i = last; i > at; --i)
        notes_[i] = notes_[i - 1];
    notes_[at] = event;
    // data3 carries the input port from here to sendNotes, which turns it into the event's bus
    // index.
    notes_[at].data3 = port;
    if (noteCount_ < notes_.size())
        ++noteCount_;
}

// Sorts the block's MIDI into two routes: notes and poly pressure go to notes_ for sendNotes,
// while controllers become points in inputParameterChanges_ through the tables of buildMidiTables
// and buildPresetList.
void NodletVST3::collectNotes()
{
    noteCount_ = 0;
    HostMidiBuffer::forEachInput(midiPorts(), getNumInputs(SignalMIDI), [this](const MIDIEvent& m, uint32_t p) {
        const uint8_t kind = m.status & 0xF0;
        const uint32_t channel = m.status & 0x0F;
        const std::map<uint64_t, ParamID>* table = nullptr;
        uint64_t key = midiKey(p, channel);
        double value = 0.0;
        // Covers note off (0x80), note on (0x90) and poly pressure (0xA0).
        if (kind >= 0x80 && kind <= 0xA0) {
            addNote(m, static_cast<uint8_t>(p));
            return;
        }
        if (kind == 0xB0) {
            table = &ccToParam_;
            key = midiKey(p, channel, m.data1 & 0x7Fu);
            value = midiValue(m.data2);
        } else if (kind == 0xC0) {
            table = &pcToParam_;
            value = midiValue(m.data1);
        } else if (kind == 0xD0) {
            table = &cpToParam_;
            value = midiValue(m.data1);
        } else if (kind == 0xE0) {
            table = &pbToParam_;
            // data1 holds the low seven bits and data2 the high seven. The centre, 0 and 64, gives
            // 64 * 128 = 8192 and so about 0.50003; 127 and 127 give 16383 and so exactly 1.
            value = static_cast<double>(((static_cast<uint32_t>(m.data2) << 7) | m.data1) & 0xFFFFu) / 16383.0;
        } else {
            return;
        }
        auto it = table->find(key);
        // A controller the plug-in did not assign has no entry and is ignored.
        if (it != table->end())
            inputParameterChanges_.addPoint(it->second, m.offset, value);
    });
}

// Translates the sorted list into the plug-in's event format, so collectNotes has to run first in
// the block.
void NodletVST3::sendNotes()
{
    for (size_t i = 0; i < noteCount_; ++i) {
        const MIDIEvent& m = notes_[i];
        Event e{};
        e.busIndex = m.data3;
        e.sampleOffset = m.offset;
        e.flags = Event::kIsLive;
        const int16 channel = static_cast<int16>(m.status & 0x0F);
        const int16 pitch = static_cast<int16>(m.data1 & 0x7F);
        const float velocity = static_cast<float>(m.data2 & 0x7F) * kOneOver127;
        const uint8_t kind = m.status & 0xF0;
        // By MIDI convention a note on with velocity 0 ends the note, so it is sent as a note off.
        // The -1 in these events says that there is no note id.
        if (kind == 0x80 || (kind == 0x90 && (m.data2 & 0x7F) == 0)) {
            e.type = Event::kNoteOffEvent;
            e.noteOff = NoteOffEvent{channel, pitch, velocity, -1, m.cents};
        } else if (kind == 0x90) {
            e.type = Event::kNoteOnEvent;
            e.noteOn = NoteOnEvent{channel, pitch, m.cents, velocity, 0, -1};
        } else {
            // Only poly pressure is left here, since collectNotes lets no other kind into the
            // list.
            e.type = Event::kPolyPressureEvent;
            e.polyPressure = PolyPressureEvent{channel, pitch, velocity, -1};
        }
        // Once the event list refuses an event, the rest of this block's notes are given up; they
        // are not kept for the next block.
        if (inputEvents_.addEvent(e) != kResultOk)
            break;
    }
}

// Turns a controller event from the plug-in into a MIDI message. It returns false and leaves m
// untouched for a control number it does not know, and the caller then drops the event.
bool NodletVST3::legacyMidi(const LegacyMIDICCOutEvent& e, MIDIEvent& m)
{
    const auto channel = static_cast<uint8_t>(e.channel & 0x0F);
    const auto value = static_cast<uint8_t>(e.value & 0x7F);
    if (e.controlNumber < 128) {
        m.status = 0xB0 | channel;
        m.data1 = e.controlNumber;
        m.data2 = value;
    } else if (e.controlNumber == kLegacyChannelPressure) {
        m.status = 0xD0 | channel;
        m.data1 = value;
        m.data2 = 0;
    } else if (e.controlNumber == kLegacyPitchBend) {
        // Low seven bits first and high seven second, the same order in which collectNotes reads a
        // pitch bend.
        m.status = 0xE0 | channel;
        m.data1 = value;
        m.data2 = static_cast<uint8_t>(e.value2 & 0x7F);
    } else if (e.controlNumber == kLegacyProgramChange) {
        m.status = 0xC0 | channel;
        m.data1 = value;
        m.data2 = 0;
    } else {
        return false;
    }
    return true;
}

// Passes on what the plug-in produced during the block. process() calls it after releasing
// processMutex_ and only when the block succeeded.
void NodletVST3::forwardOutputs()
{
    for (int32 i = 0; i < outputParameterChanges_.getParameterCount(); ++i) {
        IParamValueQueue* q = outputParameterChanges_.getParameterData(i);
        const int32 points = q ? q->getPointCount() : 0;
        int32 offset = 0;
        double value = 0.0;
        // Only the last point counts, as the controller and the module need the value at the end
        // of the block: of points at 0, 256 and 480 the one at 480 is used.
        if (points <= 0 || q->getPoint(points - 1, offset, value) != kResultOk)
            continue;
        toController_.set(q->getParameterId(), value);
        // Meters and other output parameters reach the module's own
        // parameters; the GUI tick announces them.
        const auto known = moduleIds_.find(q->getParameterId());
        // The controller's copy was set above, so a parameter without a module counterpart still
        // reaches the editor side.
        if (known == moduleIds_.end())
            continue;
        if (Parameter* p = getParameter(known->second)) {
            p->setValue(value);
            mirror().queueFromPlugin(known->second);
        }
    }
    outputParameterChanges_.clear();

    const int32_t block = static_cast<int32_t>(getDSPInfo()->bufferSize);
    const uint32_t ports = getNumOutputs(SignalMIDI);
    for (int32 i = 0; i < outputEvents_.getEventCount(); ++i) {
        const Event& e = outputEvents_.at(i);
        if (e.busIndex < 0 || static_cast<uint32_t>(e.busIndex) >= ports)
            continue;
        MIDIEvent m;
        if (e.type == Event::kNoteOnEvent || e.type == Event::kNoteOffEvent) {
            const bool on = e.type == Event::kNoteOnEvent;
            const int16 channel = on ? e.noteOn.channel : e.noteOff.channel;
            const float velocity = on ? e.noteOn.velocity : e.noteOff.velocity;
            m.status = static_cast<uint8_t>((on ? 0x90 : 0x80) | (channel & 0x0F));
            m.data1 = static_cast<uint8_t>((on ? e.noteOn.pitch : e.noteOff.pitch) & 0x7F);
            // Adding 0.5 rounds to the nearest step: 0.5 gives 64, and 1.0 gives 127.5, which is
            // cut to 127.
            m.data2 = static_cast<uint8_t>(static_cast<int>(velocity * 127.0f + 0.5f) & 0x7F);
            m.cents = on ? e.noteOn.tuning : e.noteOff.tuning;
        } else if (e.type == Event::kPolyPressureEvent) {
            m.status = static_cast<uint8_t>(0xA0 | (e.polyPressure.channel & 0x0F));
            m.data1 = static_cast<uint8_t>(e.polyPressure.pitch & 0x7F);
            m.data2 = static_cast<uint8_t>(static_cast<int>(e.polyPressure.pressure * 127.0f + 0.5f) & 0x7F);
        } else if (e.type != Event::kLegacyMIDICCOutEvent || !legacyMidi(e.midiCCOut, m)) {
            // Reached for event types without a MIDI form and for controller events that
            // legacyMidi turned down.
            continue;
        }
        // Keeps the offset inside the block: with 512 samples, 600 becomes 511 and -3 becomes 0.
        m.offset = e.sampleOffset >= block ? block - 1 : (e.sampleOffset < 0 ? 0 : e.sampleOffset);
        HostMidiBuffer::deliver(midiPorts().out(static_cast<size_t>(e.busIndex)), m);
    }
    outputEvents_.clear();

    const Sample latency = latency_.load(std::memory_order_relaxed);
    // The latency pin lies behind the audio pins and may be absent. The whole buffer always
    // carries one value, so comparing the first sample is enough to spare the fill when nothing
    // changed.
    if (latencyPin_ < static_cast<int32_t>(getNumOutputs(SignalSample)))
        if (Sample* y = getSampleOutputBuffer(static_cast<size_t>(latencyPin_)))
            if (y[0] != latency)
                for (int32_t s = 0; s < block; ++s)
                    y[s] = latency;
}

void NodletVST3::process()
{
    if (!isEnabled() || !getDSPInfo())
        return;
    // The acquire pairs with the release store at the end of relinkAfterIOChange, so a block that
    // reads false also sees the rebuilt pins and buses.
    if (relinkPending_.load(std::memory_order_acquire)) {
        // The pins no longer match the plug-in's buses.
        for (size_t i = 0; i < getNumOutputs(SignalSample); ++i)
            if (Sample* y = getSampleOutputBuffer(i))
                std::memset(y, 0, getDSPInfo()->bufferSize * sizeof(Sample));
        return;
    }
    // The processing thread never waits for this lock. If another thread holds it, the block is
    // passed over, and the edits stay in toProcessor_ because nothing has taken them yet.
    if (!processMutex_.tryLock())
        return;
    inputEvents_.clear();
    outputEvents_.clear();
    bool ok = true;
    if (audioProcessor_) {
        fillContext();
        copyIn();
        // Edits and parameter changes since the last block, then this
        // block's MIDI points (a point at the same offset replaces).
        toProcessor_.take([this](ParamID id, double value) { inputParameterChanges_.addPoint(id, 0, value); });
        collectNotes();
        sendNotes();
        processData_.numSamples = static_cast<int32>(getDSPInfo()->bufferSize);
        processData_.processMode = getDSPInfo()->offline ? kOffline : kRealtime;
        // A false result keeps copyOut from running, so the silence written by the second function
        // is not overwritten with the plug-in's buffers.
        ok = runGuardedBlock(
            [this] { audioProcessor_->process(processData_); },
            [this] {
                for (size_t i = 0; i < getNumOutputs(SignalSample); ++i)
                    if (Sample* y = getSampleOutputBuffer(i))
                        std::memset(y, 0, getDSPInfo()->bufferSize * sizeof(Sample));
                postEvent(InstanceEvent::Redraw);
            });
        if (ok)
            copyOut();
    }
    // Done before the unlock and after failed blocks too, so no point is handed to the plug-in a
    // second time.
    inputParameterChanges_.clear();
    processMutex_.unlock();
    if (ok)
        forwardOutputs();
    else
        outputEvents_.clear();
}

} // namespace tarvik
