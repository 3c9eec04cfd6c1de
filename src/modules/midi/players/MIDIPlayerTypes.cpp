/*
 * Lists the player modules as catalogue rows, where one MatrixSequencer class serves four type ids
 * that differ in the constructor arguments rows, columns and variant.
 */
#include "model/registry/TypeRow.h"
#include "modules/midi/players/MIDIKeySwitch.h"
#include "modules/midi/players/MIDIParticleArpegiator.h"
#include "modules/midi/players/MatrixSequencer.h"

#include <span>

namespace tarvik {

// Key switch, matrix sequencer and particle arpeggiator: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> midiPlayerTypes()
{
    // The first matrix row passes no arguments and so takes the constructor's defaults: 4 rows, 4
    // columns, audio. Each matrix id has to equal the one the constructor composes, as 8u, 8u, 1u
    // gives "com.tarvik.MIDIMatrixSequencer_8".
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<MIDIParticleArpegiator>("Particle Arpeggiator", "MIDI\t"),
        typeRow<MIDIKeySwitch>("Key Switch", "MIDI\t"),
        typeRowFor<MatrixSequencer>("com.tarvik.MatrixSequencer_4", "Matrix Sequencer (4x4)", "Misc\t"),
        typeRowFor<MatrixSequencer>("com.tarvik.MatrixSequencer_8", "Matrix Sequencer (8x8)", "Misc\t", 8u, 8u),
        typeRowFor<MatrixSequencer>("com.tarvik.MIDIMatrixSequencer_4", "MIDI Matrix Sequencer (4x4)", "Misc\t", 4u, 4u, 1u),
        typeRowFor<MatrixSequencer>("com.tarvik.MIDIMatrixSequencer_8", "MIDI Matrix Sequencer (8x8)", "Misc\t", 8u, 8u, 1u),
    };
    // The span only points at the rows; their static storage keeps it valid after the return.
    return kRows;
}

} // namespace tarvik
