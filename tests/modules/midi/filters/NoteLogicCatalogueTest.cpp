/*
 * Hands a table of type ids, names and tab-separated paths to a shared helper that checks the
 * rows.
 */
#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

namespace tarvik::note_logic_catalogue_test {

TEST(NoteLogicCatalogue, RowsCreateTheirTypes)
{
    // Name and path are written out separately because one doesn't follow from the other: the gate
    // is named "MIDI Gate", but its path ends in "Gate" and starts under "Building Blocks". Two
    // ids spell "Midi" where the rest spell "MIDI", so copy ids exactly when adding a row.
    test::expectCreatableRows({
        {"com.tarvik.MidiChannelFilter", {"Channel Filter", "MIDI\tFilters\tChannel Filter"}},
        {"com.tarvik.MIDIMessageFilter", {"Message Filter", "MIDI\tFilters\tMessage Filter"}},
        {"com.tarvik.MIDIMiscSysexFilter", {"Misc Sysex Filter", "MIDI\tFilters\tMisc Sysex Filter"}},
        {"com.tarvik.MidiNoteFilter", {"Note Filter", "MIDI\tFilters\tNote Filter"}},
        {"com.tarvik.MIDINoteFilterRange", {"Note Filter (Range)", "MIDI\tFilters\tNote Filter (Range)"}},
        {"com.tarvik.MIDINoteVelocityFilter", {"Note Velocity Filter", "MIDI\tFilters\tNote Velocity Filter"}},
        {"com.tarvik.MIDICCFilter", {"CC Filter", "MIDI\tFilters\tCC Filter"}},
        {"com.tarvik.MIDIComparisonFilter", {"Comparison Filter", "MIDI\tFilters\tComparison Filter"}},
        {"com.tarvik.MIDINoteDynamicFilter", {"Note Filter (Dynamic)", "MIDI\tFilters\tNote Filter (Dynamic)"}},
        {"com.tarvik.MIDIGate", {"MIDI Gate", "Building Blocks\tMIDI\tGate"}},
        {"com.tarvik.MIDINoteLatch", {"Note Latch", "MIDI\tNote Latch"}},
        {"com.tarvik.MIDICCValueScaler", {"CC Value Scaler", "MIDI\tCC Value Scaler"}},
    });
}

} // namespace tarvik::note_logic_catalogue_test
