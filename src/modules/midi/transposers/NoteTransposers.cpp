/*
 * Scales note-on velocities, or shifts the pitch and velocity of notes, while keeping each note-on
 * paired with its note-off. Two tables last between blocks: sounding_ for notes that were sent and
 * dropped_ for notes withheld, and a note-off is looked up in them to decide how it leaves. The
 * transposers fill a NoteShift, per block or per event, and hand each event to transpose(), which
 * applies shiftNote() and shiftVelocity(). Events must be taken in input order, since a lookup
 * relies on the entries made before it.
 */
#include "modules/midi/transposers/NoteTransposers.h"

#include "modules/midi/filters/MIDITableFamily.h"
#include "util/ConvertClamped.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace note_transposers {

bool isNoteOn(const MIDIEvent& e)
{
    // MIDI lets a note-on of velocity 0 stand for a note-off, so that case is left to isNoteOff().
    return e.kind() == 0x90 && (e.data2 & 0x7F) != 0;
}

bool isNoteOff(const MIDIEvent& e)
{
    return e.kind() == 0x80 || (e.kind() == 0x90 && (e.data2 & 0x7F) == 0);
}

} // namespace note_transposers

// Velocity scaler

MIDIVelocityScaler::MIDIVelocityScaler()
{
    declare(kTypeId, "Velocity Scaler");
    pins(SignalMIDI, 1, 1);
    param(LowestVelocity, "Lowest Velocity").range(0, 127).step(1).decimals(0).value(0).control(Control::Slider);
    param(HighestVelocity, "Highest Velocity").range(0, 127).step(1).decimals(0).value(127).control(Control::Slider);
    param(MasterAttenuation, "Master Attenuation").range(0, 2).step(0.01).decimals(3).value(1).control(Control::Slider);
}

void MIDIVelocityScaler::process()
{
    using namespace note_transposers;
    const int lowest = param(LowestVelocity).integer();
    const int highest = param(HighestVelocity).integer();
    const int low = std::min(lowest, highest);
    // Swapped limits give the same range, not an inverted one: 20 and 100 in either order give low
    // 20 and span 80, so velocity 64 becomes about 60.3 before attenuation.
    const float span = float(std::abs(int64_t(highest) - lowest));
    const double attenuation = param(MasterAttenuation).value();
    const float step = 1.0f / 127.0f;
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        const uint8_t note = e.data1 & 0x7F;
        if (isNoteOn(e)) {
            float x = float(e.data2 & 0x7F) * step;
            x = x * span;
            x = x + float(low);
            const double y = double(x) * attenuation;
            const int velocity = saturated<int>(y, 0, 127);
            if (velocity == 0) {
                // A repeat of a sounding note leaves its note-off to end it.
                if (!sounding_.find(e.channel(), note, e.cents))
                    dropped_.insert(e.channel(), note, e.cents);
                continue;
            }
            // The note is heard now, so an earlier drop of it is forgotten; otherwise its note-off
            // would be swallowed below and the note would hang.
            dropped_.erase(e.channel(), note, e.cents);
            sounding_.insert(e.channel(), note, e.cents);
            MIDIEvent copy = e;
            copy.data2 = uint8_t(velocity);
            out.push_back(copy);
            continue;
        }
        if (isNoteOff(e)) {
            if (dropped_.erase(e.channel(), note, e.cents))
                continue;
            sounding_.erase(e.channel(), note, e.cents);
        }
        out.push_back(e);
    }
}

// Note transposers

bool NoteTransposerBase::shiftNote(int note, float cents, const NoteShift& shift, uint8_t& outNote, float& outCents)
{
    float t = cents + shift.cents;
    // With both amounts within 50 cents the sum stays within 100, so one carry is enough: note 60
    // at 40 cents with a detune of 30 becomes note 61 at -30. Exactly 50 or -50 does not carry.
    if (t > 50.0f) {
        ++note;
        t -= 100.0f;
    } else if (t < -50.0f) {
        --note;
        t += 100.0f;
    }
    int n = note + shift.notes;
    // One step of 128 is enough, as shifts of up to 127 plus a carry keep n in -128..255: 120 up
    // by 12 gives 132, which wraps to 4.
    if (shift.wrapNotes) {
        if (n < 0)
            n += 128;
        else if (n >= 128)
            n -= 128;
    }
    if (n < 0 || n > 127)
        return false;
    outNote = uint8_t(n);
    outCents = t;
    return true;
}

uint8_t NoteTransposerBase::shiftVelocity(int velocity, const NoteShift& shift)
{
    int w = velocity + shift.velocity;
    // The floor is 1, because velocity 0 would turn the note-on into a note-off.
    if (!shift.wrapVelocity)
        return uint8_t(std::clamp(w, 1, 127));
    if (w < 0)
        w += 128;
    else if (w >= 128)
        w -= 128;
    // A wrap that lands on 0 keeps the original velocity: 100 plus 28 returns 100, whereas 120
    // plus 20 returns 12.
    return uint8_t(w >= 1 && w <= 127 ? w : velocity);
}

void NoteTransposerBase::transpose(const MIDIEvent& e, const NoteShift& shift, std::vector<MIDIEvent>& out)
{
    using namespace note_transposers;
    const uint8_t channel = e.channel();
    const uint8_t note = e.data1 & 0x7F;
    MIDIEvent copy = e;
    if (isNoteOn(e)) {
        copy.data2 = shiftVelocity(e.data2 & 0x7F, shift);
        // A repeat goes to the pitch sent first, even if the shift has changed, so one note-off
        // can still end it; its velocity follows the current shift.
        if (const HeldNoteTable::Entry* held = sounding_.find(channel, note, e.cents)) {
            copy.data1 = held->sentNote;
            copy.cents = held->sentCents;
            out.push_back(copy);
            return;
        }
        if (!shiftNote(note, e.cents, shift, copy.data1, copy.cents)) {
            dropped_.insert(channel, note, e.cents);
            return;
        }
        dropped_.erase(channel, note, e.cents);
        if (!sounding_.insert(channel, note, e.cents, copy.data1, copy.cents))
            return;  // nothing sent that could not be ended
        out.push_back(copy);
        return;
    }
    if (!isNoteOff(e)) {
        out.push_back(e);
        return;
    }
    if (dropped_.erase(channel, note, e.cents))
        return;
    if (const HeldNoteTable::Entry* held = sounding_.find(channel, note, e.cents)) {
        // The pitch comes from the entry, not the present shift: 60 sent as 67 ends as 67 even if
        // the transpose is now 0. It is read before erase() removes the entry.
        copy.data1 = held->sentNote;
        copy.cents = held->sentCents;
        sounding_.erase(channel, note, e.cents);
        out.push_back(copy);
        return;
    }
    // A note-off found in neither table is moved by the current amounts.
    if (shiftNote(note, e.cents, shift, copy.data1, copy.cents))
        out.push_back(copy);
}

MIDITranspose::MIDITranspose()
{
    declare(kTypeId, "Note Transposer");
    pins(SignalMIDI, 1, 1);
    param(NoteTranspose, "Note Transpose").range(-127, 127).step(1).unit("semitones").decimals(0).value(0).control(Control::Slider);
    param(NoteDetune, "Note Detune").range(-50, 50).step(0.01).unit("cents").decimals(3).value(0).control(Control::Slider);
    boolParam(NoteWrap, "Note Wrap Around").value(1).control(Control::Checkbox);
    param(VelocityTranspose, "Velocity Transpose").range(-127, 127).step(1).decimals(0).value(0).control(Control::Slider);
    boolParam(VelocityWrap, "Velocity Wrap Around").value(0).control(Control::Checkbox);
}

void MIDITranspose::process()
{
    // Only events need the amounts: most blocks of a note stream have none.
    if (midiInput(0).empty())
        return;
    NoteShift shift;
    shift.notes = midi_table::offsetOf(param(NoteTranspose));
    shift.cents = float(std::clamp(param(NoteDetune).value(), -50.0, 50.0));
    shift.wrapNotes = param(NoteWrap).flag();
    shift.velocity = midi_table::offsetOf(param(VelocityTranspose));
    shift.wrapVelocity = param(VelocityWrap).flag();
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0))
        transpose(e, shift, out);
}

BasicMIDINoteTranspose::BasicMIDINoteTranspose()
{
    declare(kTypeId, "Note Transposer");
    pins(SignalSample,
         {"Note Number transpose in semitones [-127, 127]", "Detune transpose in cents [-50.0, 50.0]",
          "Velocity value transpose [-127, 127]"},
         {});
    pins(SignalMIDI, 1, 1);
    boolParam(NoteWrap, "Note Wrap Around").value(1).control(Control::Checkbox);
    boolParam(VelocityWrap, "Velocity Wrap Around").value(0).control(Control::Checkbox);
}

void BasicMIDINoteTranspose::process()
{
    NoteShift shift;
    shift.wrapNotes = param(NoteWrap).flag();
    shift.wrapVelocity = param(VelocityWrap).flag();
    const int32_t n = int32_t(blockSize());
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        // Other messages ignore the shift, so they skip the input reads; n > 0 keeps n - 1 from
        // becoming a negative index.
        if (e.kind() <= 0x90 && n > 0) {
            const size_t at = size_t(std::clamp(e.offset, 0, n - 1));
            shift.notes = midi_table::sampleToOffset(in(NotesIn)[at]);
            const float detune = float(in(DetuneIn)[at]);
            // std::clamp would not turn a NaN into a number, so it counts as no detune.
            shift.cents = std::isnan(detune) ? 0.0f : std::clamp(detune, -50.0f, 50.0f);
            shift.velocity = midi_table::sampleToOffset(in(VelocityIn)[at]);
        }
        transpose(e, shift, out);
    }
}

} // namespace tarvik
