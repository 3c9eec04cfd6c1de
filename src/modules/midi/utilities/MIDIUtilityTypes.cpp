/*
 * Builds a constant table that ties module classes to their palette entries and returns a view of
 * it. One class can fill several rows, each with its own type id and trailing arguments that
 * choose the variant, so a passthrough form or a switcher with more outputs needs no class of its
 * own. The ids of the to-parameter modules and the two-port switchers repeat the strings in those
 * classes' kTypeIds, so a change on one side needs the other.
 */
#include "model/registry/TypeRow.h"
#include "modules/midi/utilities/MIDICCLatch.h"
#include "modules/midi/utilities/MIDIDataSplitters.h"
#include "modules/midi/utilities/MIDIReporters.h"
#include "modules/midi/utilities/MIDISplitter.h"
#include "modules/midi/utilities/MIDISwitchers.h"
#include "modules/midi/utilities/MIDIToParams.h"

#include <span>

namespace tarvik {

// Reporters, note closer, switchers, splitters and to-parameter converters: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> midiUtilityTypes()
{
    // typeRowFor rows spell out the type id, typeRow rows leave it out. Trailing values select the
    // form: true gives a passthrough converter, 32u a MIDISwitcher2 that declares
    // com.tarvik.MIDISwitcher2_32, and the row without a value takes the default of 16 outputs and
    // the id with no suffix. Each part of a category path ends in a tab, the last one too. The
    // NODLET_DISCRETE rows list classes that appear again below under other ids.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
#ifdef NODLET_DISCRETE
        typeRowFor<MIDIVoiceCounter>("com.tarvik.discrete.MIDIVoiceCounter", "Voice Counter", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDITimeDelta>("com.tarvik.discrete.MIDITimeDelta", "Time Delta", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDINoteCloser>("com.tarvik.discrete.MIDINoteCloser", "Note Closer", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIActivity>("com.tarvik.discrete.MIDIActivity", "MIDI Activity", "Building Blocks\tDiscrete\tMIDI\t", 1),
#endif
        typeRowFor<MIDIVoiceCounter>("com.tarvik.MIDIVoiceCounter", "Voice Counter", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDITimeDelta>("com.tarvik.MIDITimeDelta", "Time Delta", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIActivity>("com.tarvik.MIDIActivity", "Activity", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDINoteCloser>("com.tarvik.MIDINoteCloser", "Note Closer", "Building Blocks\tMIDI\t"),
        typeRow<MIDISplitter>("Splitter", "MIDI\t"),
        typeRow<MIDICCLatch>("CC Latch", "MIDI\t"),
        typeRow<MIDICCSplitter>("CC Splitter", "MIDI\t"),
        typeRow<MIDINoteSplitter>("Note Splitter", "MIDI\t"),
        typeRowFor<MIDICPToParam>("com.tarvik.MIDICPToParam", "Channel Pressure To Param", "MIDI\tModulation\t"),
        typeRowFor<MIDIAftertouchToParams>("com.tarvik.MIDIAftertouchToParams", "Aftertouch To Params", "MIDI\tModulation\t"),
        typeRowFor<MIDIPCToParam>("com.tarvik.MIDIPCToParam", "Program Change To Param", "MIDI\tModulation\t"),
        typeRowFor<MIDICPToParam>("com.tarvik.MIDICPToParam1", "Channel Pressure To Param (Passthrough)", "MIDI\tModulation\tPassthrough\t", true),
        typeRowFor<MIDIAftertouchToParams>("com.tarvik.MIDIAftertouchToParams1", "Aftertouch To Params (Passthrough)", "MIDI\tModulation\tPassthrough\t", true),
        typeRowFor<MIDIPCToParam>("com.tarvik.MIDIPCToParam1", "Program Change To Param (Passthrough)", "MIDI\tModulation\tPassthrough\t", true),
        typeRow<MIDISwitcher>("MIDI Switcher", "Routing\tMIDI Switchers\t"),
        typeRowFor<MIDISwitcher2>("com.tarvik.MIDISwitcher2", "MIDI Switcher 2 ports", "Routing\tMIDI Switchers\t"),
        typeRowFor<MIDISwitcher2>("com.tarvik.MIDISwitcher2_32", "MIDI Switcher 2 ports (32 outs)", "Routing\tMIDI Switchers\t", 32u),
        typeRowFor<MIDISwitcher2>("com.tarvik.MIDISwitcher2_64", "MIDI Switcher 2 ports (64 outs)", "Routing\tMIDI Switchers\t", 64u),
        typeRowFor<MIDISwitcher2>("com.tarvik.MIDISwitcher2_128", "MIDI Switcher 2 ports (128 outs)", "Routing\tMIDI Switchers\t", 128u),
    };
    // The span stays valid after the return because kRows has static storage.
    return kRows;
}

} // namespace tarvik
