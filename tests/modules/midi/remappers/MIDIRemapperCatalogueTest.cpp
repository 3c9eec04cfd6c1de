/*
 * Checks that the catalogue can create each MIDI remapper, transposer and filter listed here under
 * its expected name and palette path.
 */
#include "support/CatalogueRows.h"

#include <gtest/gtest.h>

namespace tarvik::midi_remapper_catalogue_test {

TEST(MIDIRemapperCatalogue, RowsCreateTheirTypes)
{
    // Each row gives a type id, then the instance name and the palette path, whose levels are
    // separated by tabs. The two CC Transposer rows share an instance name, so the type id and the
    // path must tell them apart.
    test::expectCreatableRows({
        {"com.tarvik.MIDICCRemapperMulti", {"Multi CC Remapper", "MIDI\tRemappers\tCC Remapper (Multi)"}},
        {"com.tarvik.MIDINoteRemapperMulti", {"Multi Note Remapper", "MIDI\tRemappers\tNote Remapper (Multi)"}},
        {"com.tarvik.MIDIChannelRemapperMulti", {"Multi Channel Remapper", "MIDI\tRemappers\tChannel Remapper (Multi)"}},
        {"com.tarvik.MIDICCTransposer", {"CC Transposer", "MIDI\tTransposers\tCC Transposer"}},
        {"com.tarvik.BasicMIDICCTransposer", {"CC Transposer", "Building Blocks\tMIDI\tTranspose\tCC Transpose"}},
        {"com.tarvik.MIDICCValueFilter", {"CC Value Filter", "MIDI\tFilters\tCC Value Filter"}},
        {"com.tarvik.MIDICCValueRemapper", {"CC Value Remapper", "MIDI\tRemappers\tCC Value Remapper"}},
        {"com.tarvik.MIDIMessageRemapper", {"Multi Message Remapper", "MIDI\tRemappers\tMessage Remapper (Multi)"}},
        {"com.tarvik.MIDIMessageRemapperToPitchbend", {"Message To Pitchbend", "MIDI\tRemappers\tMessage to Pitchbend"}},
    });
}

} // namespace tarvik::midi_remapper_catalogue_test
