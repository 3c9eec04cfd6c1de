#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

namespace tarvik::midi_players_catalogue_test {

// The key switch, the four matrix sequencers and the particle arpeggiator
// are creatable under their own names and palette paths.
TEST(MIDIPlayersCatalogue, RowsAreCreatable)
{
    test::expectCreatableRows({
        {"com.tarvik.MIDIKeySwitch", {"MIDI Key Switch", "MIDI\tKey Switch"}},
        {"com.tarvik.MatrixSequencer_4", {"Matrix Sequencer", "Misc\tMatrix Sequencer (4x4)"}},
        {"com.tarvik.MatrixSequencer_8", {"Matrix Sequencer", "Misc\tMatrix Sequencer (8x8)"}},
        {"com.tarvik.MIDIMatrixSequencer_4", {"Matrix Sequencer", "Misc\tMIDI Matrix Sequencer (4x4)"}},
        {"com.tarvik.MIDIMatrixSequencer_8", {"Matrix Sequencer", "Misc\tMIDI Matrix Sequencer (8x8)"}},
        {"com.tarvik.MidiParticleArpegiator", {"MIDI Particle Arpegiator", "MIDI\tParticle Arpeggiator"}},
    });
}

} // namespace tarvik::midi_players_catalogue_test
