/*
 * Describes the timed MIDI modules for the palette as one constant table, returned as a view. A
 * class with variants has a row per variant, told apart by type id and, where one is given, a
 * trailing constructor argument.
 */
#include "model/registry/TypeRow.h"
#include "modules/midi/timed/MIDIDelays.h"
#include "modules/midi/timed/MIDIQuantizer.h"
#include "modules/midi/timed/NodletArpeggiator.h"
#include "modules/midi/timed/NodletMIDIEcho.h"

#include <span>

namespace tarvik {

// Delays, quantizer, arpeggiator and echo: messages moved in time: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> timedMIDITypes()
{
    // Static storage matters here: the returned span only points at the rows and would dangle with
    // an automatic array. Names may repeat, as "Delay" does, when the category path differs.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
        typeRow<MIDIBasicDelay>("Delay", "Building Blocks\tMIDI\t"),
        typeRowFor<NodletArpeggiator>("com.tarvik.Arpeggiator.basic", "Arpeggiator", "Building Blocks\tMIDI\t", 1),
        typeRowFor<NodletArpeggiator>("com.tarvik.Arpeggiator.trigger", "Arpeggiator (Trigger)", "Building Blocks\tMIDI\t", 2),
        typeRowFor<MIDIQuantizer>("com.tarvik.MIDIQuantizer.basic", "MIDI Quantizer", "Building Blocks\tMIDI\t", true),
        typeRowFor<NodletMIDIEcho>("com.tarvik.MIDIEcho.basic", "MIDI Echo", "Building Blocks\tMIDI\t", true),
        typeRow<MIDIDelay>("Delay", "MIDI\t"),
        typeRow<MIDISyncedDelay>("Delay (Synced)", "MIDI\t"),
        typeRowFor<NodletArpeggiator>("com.tarvik.Arpeggiator", "Arpeggiator ", "MIDI\t"),
        typeRowFor<NodletMIDIEcho>("com.tarvik.MIDIEcho", "MIDI Echo", "MIDI\t"),
        typeRowFor<MIDIQuantizer>("com.tarvik.MIDIQuantizer", "Quantizer", "MIDI\t"),
    };
    return kRows;
}

} // namespace tarvik
