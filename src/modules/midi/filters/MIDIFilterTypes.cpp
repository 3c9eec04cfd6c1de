/*
 * Lists the MIDI filter, remapper, transposer and related modules as one constant table, which the
 * function hands out as a span. Each row ties a module class to the name and the category path
 * under which it is offered. The table holds no modules and keeps no changing state, so repeated
 * calls give the same rows.
 */
#include "model/registry/TypeRow.h"
#include "modules/midi/filters/AftertouchFilters.h"
#include "modules/midi/filters/ChannelPressureFilters.h"
#include "modules/midi/filters/GateLatchScaler.h"
#include "modules/midi/filters/MIDIComparisonFilter.h"
#include "modules/midi/filters/MIDINoteDynamicFilter.h"
#include "modules/midi/filters/ProgramChangeFilters.h"
#include "modules/midi/filters/SwitchFilters.h"

#include <span>

namespace tarvik {

// Per-value filters, table remappers and transposers of program changes, aftertouch and channel pressure;
// channel, message, note, controller, comparison and dynamic filters, gate, note latch and value scaler:
// palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> midiFilterTypes()
{
    // Levels of a category path are separated by tabs and each path also ends in one. The name
    // given here need not match the one the module declares for itself: MIDIGate is \"Gate\" here
    // and \"MIDI Gate\" there. The two aftertouch transposers both declare \"Aftertouch
    // Transposer\", so the name and path in their rows are what tell them apart. A new row needs
    // the header of its class included above.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<MIDIBasicPCTransposer>("Program Change Transpose", "Building Blocks\tMIDI\tTranspose\t"),
        typeRow<BasicMIDIAftertouchTransposer>("Aftertouch Transpose", "Building Blocks\tMIDI\tTranspose\t"),
        typeRow<MIDIPCTransposer>("Program Change Transposer", "MIDI\tTransposers\t"),
        typeRow<MIDIAftertouchTransposer>("Aftertouch Transposer", "MIDI\tTransposers\t"),
        typeRow<MIDIPCRemapperMulti>("PC Remapper (Multi)", "MIDI\tRemappers\t"),
        typeRow<MIDIAftertouchRemapperMulti>("Aftertouch Remapper (Multi)", "MIDI\tRemappers\t"),
        typeRow<MIDIChannelPressureRemapperMulti>("Channel Pressure Remapper (Multi)", "MIDI\tRemappers\t"),
        typeRow<MIDIPCFilter>("PC Filter", "MIDI\tFilters\t"),
        typeRow<MIDIAftertouchFilter>("Aftertouch Filter", "MIDI\tFilters\t"),
        typeRow<MIDIAftertouchPressureFilter>("Aftertouch Pressure Filter", "MIDI\tFilters\t"),
        typeRow<MIDIChannelPressureFilter>("Channel Pressure Filter", "MIDI\tFilters\t"),
        typeRow<MIDIChannelPressurePressureFilter>("Channel Pressure Pressure Filter", "MIDI\tFilters\t"),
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
    // The span only points at the rows. They are static, so it stays valid after the return, and
    // its length follows the array when rows are added or removed.
    return kRows;
}

} // namespace tarvik
