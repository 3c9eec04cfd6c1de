/*
 * Describes the transposer and remapper modules for the palette as one constant table, returned as
 * a view. Classes with variants take two rows, each with its own type id; the second row adds
 * constructor argument 1, while the first passes none.
 */
#include "model/registry/TypeRow.h"
#include "modules/midi/transposers/FieldRemappers.h"
#include "modules/midi/transposers/NoteRemappers.h"
#include "modules/midi/transposers/NoteTransposers.h"

#include <span>

namespace tarvik {

// Note transposers, velocity scaler, shuffler, note and velocity remappers, single-value and controller-type remappers: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> midiTransposerTypes()
{
    // The argument has to agree with the type id: kTypeIds in the class pairs 1 with the id given
    // beside it here, and a row without an argument relies on the constructor's default of 0.
    // Being static, the rows outlive the call that returns them.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<BasicMIDINoteTranspose>("Note Transpose", "Building Blocks\tMIDI\tTranspose\t"),
        typeRow<MIDINoteShuffler>("Note Shuffler", "MIDI\t"),
        typeRow<MIDIVelocityScaler>("Velocity Scaler", "MIDI\t"),
        typeRow<MIDITranspose>("Note Transposer", "MIDI\tTransposers\t"),
        typeRow<MIDIChannelRemapper>("Channel Remapper", "MIDI\tRemappers\t"),
        typeRow<MIDINoteRemapper>("Note Remapper", "MIDI\tRemappers\t"),
        typeRow<MIDICCRemapper>("CC Remapper", "MIDI\tRemappers\t"),
        typeRowFor<MIDINoteVelocityRemapper>("com.tarvik.MIDINoteVelocityRemapper", "Note Velocity Remapper", "MIDI\tRemappers\t"),
        typeRowFor<MIDINoteVelocityRemapper>("com.tarvik.MIDINoteOffVelocityRemapper", "Note Off Velocity Remapper", "MIDI\tRemappers\t", 1),
        typeRowFor<MIDINoteOffToNoteOn>("com.tarvik.MIDINoteOffToNoteOn", "Note Off To Note On", "MIDI\tRemappers\t"),
        typeRowFor<MIDINoteOffToNoteOn>("com.tarvik.MIDINoteOnToNoteOff", "Note On To Note Off", "MIDI\tRemappers\t", 1),
        typeRow<MIDICCTypeRemapper>("CC Type Remapper", "MIDI\tRemappers\t"),
    };
    return kRows;
}

} // namespace tarvik
