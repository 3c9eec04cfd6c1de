/*
 * Changes notes in passing messages: pitch, on or off status, or velocity. The shuffler keeps a
 * memory: a note-on stores its drawn target in a table, and the matching note-off looks it up and
 * removes it. The other two modules judge each message alone, with a constructor flag choosing
 * what they handle.
 */
#include "modules/midi/transposers/NoteRemappers.h"

#include "modules/common/RealtimeRandom.h"

#include <algorithm>
#include <cstdlib>

namespace tarvik {

// Shuffler

MIDINoteShuffler::MIDINoteShuffler()
{
    declare(kTypeId, "Note Shuffler");
    pins(SignalMIDI, 1, 1);
    param(LowestNote, "Lowest Note").range(0, 127).step(1).decimals(0).value(0).control(Control::Slider);
    param(HighestNote, "Highest Note").range(0, 127).step(1).decimals(0).value(127).control(Control::Slider);
}

void MIDINoteShuffler::process()
{
    const int lowest = std::clamp(param(LowestNote).integer(), 0, 127);
    const int highest = std::clamp(param(HighestNote).integer(), 0, 127);
    const int base = std::min(lowest, highest);
    // Swapped limits work too: 72 and 60 give base 60 and span 12, so a draw at half of kMax
    // yields note 66.
    const double span = double(std::abs(highest - lowest));
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        const bool on = e.kind() == 0x90 && (e.data2 & 0x7F) != 0;
        const bool off = e.kind() == 0x80 || (e.kind() == 0x90 && !on);
        if (!on && !off) {
            out.push_back(e);
            continue;
        }
        const uint8_t channel = e.channel();
        const uint8_t note = e.data1 & 0x7F;
        const HeldNoteTable::Entry* held = targets_.find(channel, note, e.cents);
        MIDIEvent copy = e;
        if (on) {
            // A repeated note-on keeps its target and adds no entry, so one note-off ends the note
            // and further ones are dropped.
            if (held) {
                copy.data1 = held->sentNote;
            } else {
                copy.data1 = uint8_t(base + int(double(RealtimeRandom::next()) / double(RealtimeRandom::kMax) * span));
                // Without an entry the note-off could not find this target, so the note must not
                // be sent.
                if (!targets_.insert(channel, note, e.cents, copy.data1))
                    continue;
            }
        } else {
            if (!held)
                continue;
            // The target is read before the erase, which moves the last entry into this slot and
            // so may change what held points at.
            copy.data1 = held->sentNote;
            targets_.erase(channel, note, e.cents);
        }
        out.push_back(copy);
    }
}

// Note-off to note-on

MIDINoteOffToNoteOn::MIDINoteOffToNoteOn(int32_t onToOff) : onToOff_(onToOff != 0)
{
    declare(typeIdFor(kTypeIds, onToOff_ ? 1 : 0), onToOff_ ? "Note On To Note Off" : "Note Off To Note On").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    pins(SignalMIDI, 1, 1);
}

void MIDINoteOffToNoteOn::process()
{
    auto& out = midiOutput(0);
    for (const MIDIEvent& e : midiInput(0)) {
        MIDIEvent copy = e;
        if (onToOff_) {
            if (e.kind() == 0x90 && e.data2 != 0)
                copy.status = uint8_t(0x80 | e.channel());
        } else if (e.kind() == 0x80 || (e.kind() == 0x90 && e.data2 == 0)) {
            copy.status = uint8_t(0x90 | e.channel());
            // Velocity 0 would make the new note-on count as a note-off, so it is raised: 0x83
            // with velocity 0 leaves as 0x93 with velocity 1.
            copy.data2 = uint8_t(std::max(1, e.data2 & 0x7F));
        }
        out.push_back(copy);
    }
}

// Velocity remapper

MIDINoteVelocityRemapper::MIDINoteVelocityRemapper(int32_t releases) : releases_(releases != 0)
{
    declare(typeIdFor(kTypeIds, releases_ ? 1 : 0),
            releases_ ? "Note Off Velocity Remapper" : "Note Velocity Remapper");
    pins(SignalMIDI, 1, 1);
    declareValueEntries("Velocity %3d");
}

void MIDINoteVelocityRemapper::process()
{
    remapEach([this](MIDIEvent& e) {
        if (releases_) {
            if (e.kind() == 0x80)
                e.data2 = entry(e.data2);
        } else if (e.kind() == 0x90 && e.data2 != 0) {
            // Velocity 0 is excluded by the test above, since the lower limit of 1 would turn such
            // a note-off into a sounding note.
            e.data2 = std::max<uint8_t>(1, entry(e.data2));
        }
    });
}

} // namespace tarvik
