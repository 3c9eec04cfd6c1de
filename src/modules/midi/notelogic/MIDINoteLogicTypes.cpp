/*
 * Builds the table that ties each note logic module type to its palette name and category path,
 * and hands it out as a read-only span.
 */
#include "model/registry/TypeRow.h"
#include "modules/midi/notelogic/GateLatchScaler.h"
#include "modules/midi/notelogic/MIDIComparisonFilter.h"
#include "modules/midi/notelogic/MIDINoteDynamicFilter.h"
#include "modules/midi/notelogic/SwitchFilters.h"

#include <span>

namespace tarvik {

// Channel, message, note, controller, comparison and dynamic filters, gate, note latch and value scaler: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> midiNoteLogicTypes()
{
    // Static storage is required, since the returned span only points at the rows and must stay
    // valid after the call. As the table is constexpr, each typeRow call has to be a constant
    // expression. Every level of a category path ends with a tab.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<MIDIGate>("Gate", "Building Blocks\tMIDI\t"),
        typeRow<MIDICCValueScaler>("CC Value Scaler", "MIDI\t"),
        typeRow<MIDINoteLatch>("Note Latch", "MIDI\t"),
        typeRow<MIDINoteFilter>("Note Filter", "MIDI\tFilters\t"),
        typeRow<MIDINoteFilterRange>("Note Filter (Range)", "MIDI\tFilters\t"),
        typeRow<MIDINoteVelocityFilter>("Note Velocity Filter", "MIDI\tFilters\t"),
        typeRow<MIDICCFilter>("CC Filter", "MIDI\tFilters\t"),
        typeRow<MIDIChannelFilter>("Channel Filter", "MIDI\tFilters\t"),
        typeRow<MIDIMessageFilter>("Message Filter", "MIDI\tFilters\t"),
        typeRow<MIDIMiscSysexFilter>("Misc Sysex Filter", "MIDI\tFilters\t"),
        typeRow<MIDIComparisonFilter>("Comparison Filter", "MIDI\tFilters\t"),
        typeRow<MIDINoteDynamicFilter>("Note Filter (Dynamic)", "MIDI\tFilters\t"),
    };
    return kRows;
}

} // namespace tarvik
