// One block of the polyphony adapter: notes routed to voices with note
// protection and stealing, the voices run, their outputs summed and merged,
// silent voices returned to the free stack.
#include "modules/adapters/PolyphonicNodlet.h"

#include "model/context/DSPInfo.h"
#include "model/groups/GroupConnector.h"
#include "model/groups/NodletGroup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace tarvik {

namespace {

// Stable and allocation-free: the voices' events are appended voice after
// voice, each voice's in time order, so few elements move.
template <class Event>
void sortByOffset(std::vector<Event>& v)
{
    // Insertion sort. The strict comparison leaves events with equal offsets in voice order. With
    // offsets 0, 64, 32 only the last moves: 64 shifts up one place and 32 lands before it.
    for (size_t i = 1; i < v.size(); ++i) {
        if (!(v[i].offset < v[i - 1].offset))
            continue;
        Event moving = v[i];
        size_t j = i;
        for (; j > 0 && moving.offset < v[j - 1].offset; --j)
            v[j] = v[j - 1];
        v[j] = moving;
    }
}

} // namespace

float PolyphonicNodlet::noteFrequency(int32_t note, float cents)
{
    // Equal temperament around note 69 at 440 Hz, so note 81 gives 880 Hz. The cents factor is
    // 1/1200: 100 cents on note 69 give about 466.16 Hz, 1200 cents double the frequency.
    const float base = static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0));
    return base * std::pow(2.0f, cents * 0.00083333335f);
}

void PolyphonicNodlet::process()
{
    const uint32_t blockSize = getDSPInfo() ? dsp().bufferSize : 0;
    if (!voiceLock_.tryLock()) {
        // A voice-count change holds the lock: silence for this block.
        for (Sample* out : samplePorts().outputs())
            if (out)
                std::memset(out, 0, sizeof(Sample) * blockSize);
        return;
    }
    // The states are rebuilt under the lock, so they are looked at only
    // while holding it. Before init there are none: nothing is done.
    if (states_.empty()) {
        voiceLock_.unlock();
        return;
    }
    const uint64_t stamp = getCurrentStamp();
    // Routing only appends to these lists, so without the clearing a voice would get the previous
    // block's events again. Idle voices are cleared too, since some controllers are sent to them
    // as well.
    for (VoiceState& state : states_)
        state.midi[0].clear();
    if (!midiPorts().inputs().empty())
        for (const MIDIEvent& event : midiPorts().in(0))
            routeEvent(event, stamp);

    // The voices add into these buffers, so they must be zero before the first one runs; a block
    // with every voice idle then comes out silent.
    for (Sample* out : samplePorts().outputs())
        if (out)
            std::memset(out, 0, sizeof(Sample) * blockSize);
    for (auto& v : midiPorts().outputs())
        v.clear();
#ifdef NODLET_DISCRETE
    for (auto& v : discretePorts().outputs())
        v.clear();
#endif
    // Polyphony 1 means two voices. With retrigger on, voice 0 takes every note and voice 1 is
    // left out of the block, even if it was still sounding when the setting changed.
    const bool singleRetrigger = polyphony_ == 1 && retrigger_.load(std::memory_order_relaxed);
    for (size_t d = 0; d < voices_.size() && d < states_.size(); ++d) {
        if ((singleRetrigger && d == 1) || states_[d].state == VoiceState::Idle)
            continue;
        runVoice(d, stamp);
    }
    // Events arrive voice after voice: offsets 0 and 100 from one voice followed by 50 from the
    // next become 0, 50, 100.
    for (auto& v : midiPorts().outputs())
        sortByOffset(v);
#ifdef NODLET_DISCRETE
    for (auto& v : discretePorts().outputs())
        sortByOffset(v);
#endif
    voiceLock_.unlock();
}

// Lends the block's inputs to the voice's input pin, pulls the voice through its output pin, then
// adds the results to the adapter's outputs. The caller holds the voice lock and has cleared the
// outputs.
void PolyphonicNodlet::runVoice(size_t d, uint64_t stamp)
{
    NodletGroup* voice = voices_[d];
    VoiceState& state = states_[d];
    if (GroupConnector* in = voice->getInputPin()) {
        GroupConnector::Borrowed borrowed;
        borrowed.samples = &samplePorts().inputs();
        // Audio is shared by all voices, but the MIDI list is the voice's own: this is what makes
        // each voice play only the notes routed to it.
        borrowed.midi = &state.midi;
#ifdef NODLET_DISCRETE
        borrowed.discrete = &discretePorts().inputs();
#endif
        in->lend(borrowed, false);
    }
    GroupConnector* out = voice->getOutputPin();
    if (!out)
        return;
    out->gatherInputs(stamp, false);

    const uint32_t blockSize = getDSPInfo() ? dsp().bufferSize : 0;
    // The unrolled loop steps by four without a remainder, so it needs a multiple of 4. A block of
    // 64 qualifies; one of 66 takes the plain loop, as the last step would touch samples 64 to 67.
    const bool vectors = getDSPInfo() && dsp().useVectors && blockSize % 4 == 0;
    const size_t voiceSamples = out->getNumInputs(SignalSample);
    for (size_t i = 0; i < samplePorts().outputs().size() && i < voiceSamples; ++i) {
        Sample* sum = samplePorts().out(i);
        const Sample* add = out->getSampleInput(i);
        if (!sum || !add)
            continue;
        if (vectors) {
            for (uint32_t k = 0; k < blockSize; k += 4) {
                sum[k] += add[k];
                sum[k + 1] += add[k + 1];
                sum[k + 2] += add[k + 2];
                sum[k + 3] += add[k + 3];
            }
        } else {
            for (uint32_t k = 0; k < blockSize; ++k)
                sum[k] += add[k];
        }
    }
    for (size_t k = 0; k < midiPorts().outputs().size() && k < out->getNumInputs(SignalMIDI); ++k) {
        const std::vector<MIDIEvent>& events = out->getMIDIInputEvents(k);
        midiPorts().out(k).insert(midiPorts().out(k).end(), events.begin(), events.end());
    }
#ifdef NODLET_DISCRETE
    for (size_t k = 0; k < discretePorts().outputs().size() && k < out->getNumInputs(SignalDiscrete); ++k) {
        const std::vector<DiscreteEvent>& events = out->getDiscreteInputEvents(k);
        discretePorts().out(k).insert(discretePorts().out(k).end(), events.begin(), events.end());
    }
#endif

    // The group's last sample output tells when a released voice is silent.
    if (state.state == VoiceState::Released && voiceSamples > 0 && blockSize > 0) {
        // Only the last sample of the block counts, and it must be exactly zero: a tiny residue
        // keeps the voice running. The voice's audio has already been summed, so the block in
        // which it falls idle is still heard.
        const Sample* activity = out->getSampleInput(voiceSamples - 1);
        if (activity && activity[blockSize - 1] == Sample(0)) {
            // Undone by processSinks when the voice takes its next note. The note becomes -1,
            // which no MIDI note equals, so findNote cannot pick this voice for an old note.
            voice->bypassSinks();
            state.state = VoiceState::Idle;
            state.note = -1;
            pushFree(static_cast<int32_t>(d));
        }
    }
    // Comes last because the samples and events read above belong to the output pin's inputs.
    out->resetInputsAfterBlock();
}

// Routing

void PolyphonicNodlet::routeEvent(const MIDIEvent& event, uint64_t stamp)
{
    // The low four bits, the channel, are ignored: 0x93 is handled like 0x90, and voices are not
    // kept apart by channel.
    switch (event.status & 0xF0) {
    case 0x80:
    case 0x90:
        if (polyphony_ == 1 && retrigger_.load(std::memory_order_relaxed))
            retriggerNote(event);
        else if ((event.status & 0xF0) == 0x90 && (event.data2 & 0x7F) != 0)
            noteOn(event, stamp);
        else
            noteOff(event);
        break;
    case 0xA0:
        // Key pressure is matched by note number alone; voices holding the same note with
        // different cents all receive it.
        sendToSounding(event, event.data1 & 0x7F);
        break;
    case 0xB0:
        // All sound off (120) and all notes off (123) go to every voice, idle ones included. Held
        // voices become released, so they can fall idle once their activity output is silent.
        if (event.data1 == 120 || event.data1 == 123) {
            for (size_t d = 0; d < states_.size(); ++d) {
                sendToVoice(d, event);
                if (states_[d].state == VoiceState::Held)
                    states_[d].state = VoiceState::Released;
            }
        } else {
            sendToSounding(event, -1);
        }
        break;
    case 0xC0:
        // Kept beyond this block so that a voice started later still gets the current program; a
        // later program change replaces it.
        lastProgramChange_ = event;
        hasProgramChange_ = true;
        sendToSounding(event, -1);
        break;
    case 0xD0:
        sendToSounding(event, -1);
        break;
    case 0xE0:
        lastPitchBend_ = event;
        hasPitchBend_ = true;
        sendToSounding(event, -1);
        break;
    default:
        break;
    }
}

void PolyphonicNodlet::sendToVoice(size_t d, const MIDIEvent& event)
{
    states_[d].midi[0].push_back(event);
}

void PolyphonicNodlet::sendToSounding(const MIDIEvent& event, int32_t note)
{
    // Released voices count as sounding, so a pitch bend or controller also shapes the tail of a
    // note.
    for (size_t d = 0; d < states_.size(); ++d)
        if (states_[d].state != VoiceState::Idle && (note < 0 || states_[d].note == note))
            sendToVoice(d, event);
}

void PolyphonicNodlet::sendStoredThenNote(size_t d, const MIDIEvent& event)
{
    if (hasPitchBend_) {
        MIDIEvent bend = lastPitchBend_;
        // The stored offset belongs to the block the bend arrived in. A bend stored at offset 200
        // and a note at offset 10 would be out of order; both are sent at 10, with the note last
        // so it starts with bend and program in place.
        bend.offset = event.offset;
        sendToVoice(d, bend);
    }
    if (hasProgramChange_) {
        MIDIEvent program = lastProgramChange_;
        program.offset = event.offset;
        sendToVoice(d, program);
    }
    sendToVoice(d, event);
}

void PolyphonicNodlet::takeFromFree(size_t d)
{
    VoiceState& state = states_[d];
    if (!state.free)
        return;
    // The voice may sit anywhere in the stack, since noteOn can pick one by note rather than from
    // the top. The free flag and the stack must change together.
    auto it = std::find(freeVoices_.begin(), freeVoices_.end(), static_cast<int32_t>(d));
    if (it != freeVoices_.end())
        freeVoices_.erase(it);
    state.free = false;
}

void PolyphonicNodlet::pushFree(int32_t index)
{
    VoiceState& state = states_[static_cast<size_t>(index)];
    if (state.free)
        return;
    // The flag checked above keeps a voice from entering twice, which would let two notes take it
    // as if it were two voices. The last voice pushed is the first reused.
    state.free = true;
    freeVoices_.push_back(index);
}

void PolyphonicNodlet::retriggerNote(const MIDIEvent& event)
{
    const bool on = (event.status & 0xF0) == 0x90 && (event.data2 & 0x7F) != 0;
    // A note-off is passed on whatever its note number, and the voice's state stays as it is; the
    // release is left to the group.
    if (!on) {
        sendToVoice(0, event);
        return;
    }
    // Voice 0 plays every note; it stays released so that it falls idle as
    // soon as its activity output ends a block silent.
    takeFromFree(0);
    voices_[0]->processSinks();
    VoiceState& state = states_[0];
    state.state = VoiceState::Released;
    state.note = event.data1 & 0x7F;
    state.cents = event.cents;
    state.velocity = event.data2 & 0x7F;
    state.frequency = noteFrequency(state.note, state.cents);
    sendStoredThenNote(0, event);
}

int32_t PolyphonicNodlet::findNote(int32_t note, float cents) const
{
    for (size_t d = 0; d < states_.size(); ++d)
        if (states_[d].note == note && states_[d].cents == cents)
            return static_cast<int32_t>(d);
    return -1;
}

void PolyphonicNodlet::startVoice(size_t d, const MIDIEvent& event, uint64_t stamp, float frequency)
{
    takeFromFree(d);
    voices_[d]->processSinks();
    VoiceState& state = states_[d];
    state.state = VoiceState::Held;
    // Adding the offset orders notes within a block: with stamp 1024, offsets 10 and 50 give 1034
    // and 1074. A negative offset is raised to 0, as the unsigned cast would turn it into a huge
    // value.
    state.start = stamp + static_cast<uint64_t>(std::max(event.offset, 0));
    state.velocity = event.data2 & 0x7F;
    state.note = event.data1 & 0x7F;
    state.cents = event.cents;
    state.frequency = frequency;
    sendStoredThenNote(d, event);
}

void PolyphonicNodlet::noteOn(const MIDIEvent& event, uint64_t stamp)
{
    const int32_t note = event.data1 & 0x7F;
    const int32_t match = findNote(note, event.cents);
    // A note that a voice already carries, held or in its release, goes back to that voice instead
    // of using another. Its start is renewed, so it counts as the newest for stealing.
    if (match >= 0) {
        VoiceState& state = states_[static_cast<size_t>(match)];
        takeFromFree(static_cast<size_t>(match));
        voices_[static_cast<size_t>(match)]->processSinks();
        state.state = VoiceState::Held;
        state.start = stamp + static_cast<uint64_t>(std::max(event.offset, 0));
        sendStoredThenNote(static_cast<size_t>(match), event);
        return;
    }
    const float frequency = noteFrequency(note, event.cents);
    // One voice must stay free after this start. With polyphony 4 there are five voices: four
    // notes find 5, 4, 3 and 2 free, and the fifth finds 1 and has to steal.
    if (freeVoices_.size() >= 2) {
        const int32_t d = freeVoices_.back();
        startVoice(static_cast<size_t>(d), event, stamp, frequency);
        return;
    }
    // The spare voice is in use after a steal until some voice falls idle; new notes arriving in
    // between are dropped.
    if (freeVoices_.empty())
        return;

    const int32_t stolen = chooseSteal(frequency);
    if (stolen < 0)
        return;
    VoiceState& victim = states_[static_cast<size_t>(stolen)];
    MIDIEvent off = event;
    // The note-off takes the new note's channel and offset but the victim's note and cents, so the
    // release begins exactly where the new note starts: status 0x93 becomes 0x83.
    off.status = static_cast<uint8_t>(0x80 | (event.status & 0x0F));
    off.data1 = static_cast<uint8_t>(victim.note);
    off.cents = victim.cents;
    sendToVoice(static_cast<size_t>(stolen), off);
    victim.state = VoiceState::Released;
    // The new note plays on the spare voice, not on the victim, which is not on the free stack.
    // The victim keeps its note, so its tail still receives controllers.
    startVoice(static_cast<size_t>(freeVoices_.back()), event, stamp, frequency);
}

void PolyphonicNodlet::noteOff(const MIDIEvent& event)
{
    const int32_t match = findNote(event.data1 & 0x7F, event.cents);
    // Nothing is sent for a note that was dropped or whose voice has already fallen idle.
    if (match < 0 || states_[static_cast<size_t>(match)].state == VoiceState::Idle)
        return;
    states_[static_cast<size_t>(match)].state = VoiceState::Released;
    sendToVoice(static_cast<size_t>(match), event);
}

// The voice a new note takes over when one free voice is left, or -1 (the
// note is dropped). Each search starts from the first candidate and takes
// only strictly better ones, so the first of equal candidates wins and a
// search never comes back empty: a velocity of 127, a note that started in
// this block or a distance past Nyquist do not make the new note drop.
int32_t PolyphonicNodlet::chooseSteal(float frequency)
{
    const int32_t protection = noteProtection_.load(std::memory_order_relaxed);
    const int32_t priority = stealingPriority_.load(std::memory_order_relaxed);
    if (protection == ProtectAll)
        return -1;
    candidates_.clear();
    for (size_t d = 0; d < states_.size(); ++d) {
        VoiceState& state = states_[d];
        // Only held voices can be stolen; released ones are already on their way out. If every
        // busy voice is releasing, there is no candidate and the new note is dropped.
        if (state.note == -1 || state.state != VoiceState::Held)
            continue;
        state.index = static_cast<int32_t>(d);
        // The distance is in Hz, not semitones: from 440 Hz the semitone below (415.30) is nearer
        // than the one above (466.16).
        state.distance = std::fabs(state.frequency - frequency);
        candidates_.push_back(&state);
    }
    if (protection == ProtectLowest || protection == ProtectHighest) {
        auto protectedOne = candidates_.end();
        // Both limits lie outside the range of MIDI note frequencies, so the first candidate
        // always replaces them. With notes 48, 60 and 72 held, protecting the lowest leaves 60 and
        // 72. A lone held note is itself protected, which leaves no candidate.
        float best = protection == ProtectLowest ? 1e8f : -1.0f;
        for (auto it = candidates_.begin(); it != candidates_.end(); ++it) {
            const float f = (*it)->frequency;
            if (protection == ProtectLowest ? f < best : f > best) {
                best = f;
                protectedOne = it;
            }
        }
        if (protectedOne != candidates_.end())
            candidates_.erase(protectedOne);
    }
    if (candidates_.empty())
        return -1;
    if (candidates_.size() == 1)
        return candidates_.front()->index;

    // Candidates are in voice order. For velocities 90, 40, 40 the quietest search moves to the
    // first 40 and stays there; StealArbitrary never finds a better one and so takes the lowest
    // voice index.
    VoiceState* chosen = candidates_.front();
    auto better = [priority](const VoiceState& a, const VoiceState& b) {
        switch (priority) {
        case StealQuietest:
            return a.velocity < b.velocity;
        case StealClosest:
            return a.distance < b.distance;
        case StealOldest:
            return a.start < b.start;
        case StealNewest:
            return a.start > b.start;
        default:
            return false;
        }
    };
    // An unknown priority drops the new note, but only with two or more candidates; a single one
    // has been returned before this test.
    if (priority < StealArbitrary || priority > StealNewest)
        return -1;
    for (VoiceState* candidate : candidates_)
        if (better(*candidate, *chosen))
            chosen = candidate;
    return chosen->index;
}

} // namespace tarvik
