/*
 * Ties the module classes of this group to their palette rows in one constant table that callers
 * read through a span; each row takes its class as the template argument of typeRow.
 */
#include "model/registry/TypeRow.h"
#include "modules/midi/remappers/CCValueModules.h"
#include "modules/midi/remappers/MessageRemappers.h"
#include "modules/midi/remappers/MultiRemappers.h"

#include <span>

namespace tarvik {

// Table remappers, controller transposers, value filter and value remapper: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> midiRemapperTypes()
{
    // Static storage keeps the rows alive after the function returns, which the span needs because
    // it points at them and owns nothing. In a category path each level ends with a tab, the last
    // one too.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<BasicMIDICCTransposer>("CC Transpose", "Building Blocks\tMIDI\tTranspose\t"),
        typeRow<MIDICCTransposer>("CC Transposer", "MIDI\tTransposers\t"),
        typeRow<MIDIChannelRemapperMulti>("Channel Remapper (Multi)", "MIDI\tRemappers\t"),
        typeRow<MIDINoteRemapperMulti>("Note Remapper (Multi)", "MIDI\tRemappers\t"),
        typeRow<MIDICCRemapperMulti>("CC Remapper (Multi)", "MIDI\tRemappers\t"),
        typeRow<MIDIMessageRemapper>("Message Remapper (Multi)", "MIDI\tRemappers\t"),
        typeRow<MIDICCValueRemapper>("CC Value Remapper", "MIDI\tRemappers\t"),
        typeRow<MIDIMessageRemapperToPitchbend>("Message to Pitchbend", "MIDI\tRemappers\t"),
        typeRow<MIDICCValueFilter>("CC Value Filter", "MIDI\tFilters\t"),
    };
    return kRows;
}

} // namespace tarvik
