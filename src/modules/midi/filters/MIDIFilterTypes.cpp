#include "model/registry/TypeRow.h"
#include "modules/midi/filters/AftertouchFilters.h"
#include "modules/midi/filters/ChannelPressureFilters.h"
#include "modules/midi/filters/ProgramChangeFilters.h"

#include <span>

namespace tarvik {

// Per-value filters, table remappers and transposers of program changes, aftertouch and channel pressure: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> midiFilterTypes()
{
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
    };
    return kRows;
}

} // namespace tarvik
