/*
 * Lists the MIDI building blocks, filters, dummies and selectors offered in the palette. Each row
 * ties a class to a display name, a category and the arguments it is built with, so one class can
 * appear several times under different type ids. Defining NODLET_DISCRETE adds a second group of
 * rows for classes that are also in the main group. The caller gets a view of one fixed table,
 * whose contents are settled when the program is built.
 */
#include "model/registry/TypeRow.h"
#include "modules/midi/MIDIDummy.h"
#include "modules/midi/MIDIInputSelector.h"
#include "modules/midi/MIDIOutputSelector.h"
#include "modules/midi/PHIDToMIDI.h"
#include "modules/midi/converters/CCCreator.h"
#include "modules/midi/converters/CCExtractor.h"
#include "modules/midi/converters/ChannelAndProgram.h"
#include "modules/midi/converters/MIDIToValue.h"
#include "modules/midi/converters/Message.h"
#include "modules/midi/converters/NoteConverters2.h"
#include "modules/midi/converters/NoteCreator.h"
#include "modules/midi/converters/NoteExtractor.h"
#include "modules/midi/converters/PitchBend.h"
#include "modules/midi/converters/Pressure.h"
#include "modules/midi/converters/SysExCreator.h"

#include <span>

namespace tarvik {

// The MIDI creators, extractors, selectors and dummies: palette name, category path and constructor arguments of each.
std::span<const BasicNodletsCatalogue::Row> midiTypes()
{
    // The discrete rows repeat the palette names of the main group, so the category and the
    // "com.tarvik.discrete." id tell the two apart; they also pass 1 to the constructor. The main
    // rows leave that argument out, except Channel Extractor, which passes 0. In the sized rows
    // the last argument has to agree with the id and the name: 16 goes with
    // MIDISysExMessageCreator_16. The selector and dummy ids also appear in the kTypeIds of their
    // classes, so a new selector size needs an entry there as well as a row here. MIDIDummy
    // without an argument is the pass-through form, with true the terminal one.
    static constexpr BasicNodletsCatalogue::Row kRows[] = {
#ifdef NODLET_DISCRETE
        typeRowFor<MIDICCCreator>("com.tarvik.discrete.MIDICCCreator", "CC Creator", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDICCCreatorMulti>("com.tarvik.discrete.MIDICCCreatorMulti", "CC Creator (Multi)", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDICCExtractor>("com.tarvik.discrete.MIDICCExtractor", "CC Extractor", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDICCExtractorMulti>("com.tarvik.discrete.MIDICCExtractorMulti", "CC Extractor (Multi)", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIChannelExtractor>("com.tarvik.discrete.MIDIChannelExtractor", "Channel Extractor", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDINoteCreator2>("com.tarvik.discrete.MIDINoteCreator2", "Note Creator 2", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDINoteExtractor2>("com.tarvik.discrete.MIDINoteExtractor2", "Note Extractor 2", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIAftertouchCreator>("com.tarvik.discrete.MIDIAftertouchCreator", "Aftertouch Creator", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIAftertouchExtractor>("com.tarvik.discrete.MIDIAftertouchExtractor", "Aftertouch Extractor", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIChannelPressureCreator>("com.tarvik.discrete.MIDIChannelPressureCreator", "Channel Pressure Creator", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIChannelPressureExtractor>("com.tarvik.discrete.MIDIChannelPressureExtractor", "Channel Pressure Extractor", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIMessageCreator>("com.tarvik.discrete.MIDIMessageCreator", "Message Creator", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIMessageExtractor>("com.tarvik.discrete.MIDIMessageExtractor", "Message Extractor", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIPitchbendCreator>("com.tarvik.discrete.MIDIPitchbendCreator", "Pitchbend Creator", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIPitchbendExtractor>("com.tarvik.discrete.MIDIPitchendExtractor", "Pitchbend Extractor", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIProgramChangeCreator>("com.tarvik.discrete.MIDIProgramChangeCreator", "Program Change Creator", "Building Blocks\tDiscrete\tMIDI\t", 1),
        typeRowFor<MIDIProgramChangeExtractor>("com.tarvik.discrete.MIDIProgramChangeExtractor", "Program Change Extractor", "Building Blocks\tDiscrete\tMIDI\t", 1),
#endif
        typeRow<NodletMIDIToFreqAmp>("Note Extractor", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDINoteExtractor2>("com.tarvik.MIDINoteExtractor2", "Note Extractor 2", "Building Blocks\tMIDI\t"),
        typeRow<NodletMIDINoteCreator>("Note Creator", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDINoteCreator2>("com.tarvik.MIDINoteCreator2", "Note Creator 2", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDICCCreator>("com.tarvik.MIDICCCreator", "CC Creator", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDICCCreatorMulti>("com.tarvik.MIDICCCreatorMulti", "CC Creator (Multi)", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDICCExtractor>("com.tarvik.MIDICCExtractor", "CC Extractor", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDICCExtractorMulti>("com.tarvik.MIDICCExtractorMulti", "CC Extractor (Multi)", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIChannelExtractor>("com.tarvik.MIDIChannelExtractor", "Channel Extractor", "Building Blocks\tMIDI\t", 0),
        typeRow<MIDIBasicChannelRemapper>("Basic Channel Remapper", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIProgramChangeCreator>("com.tarvik.MIDIProgramChangeCreator", "Program Change Creator", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIProgramChangeExtractor>("com.tarvik.MIDIProgramChangeExtractor", "Program Change Extractor", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIPitchbendCreator>("com.tarvik.MIDIPitchbendCreator", "Pitchbend Creator", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIPitchbendExtractor>("com.tarvik.MIDIPitchbendExtractor", "Pitchbend Extractor", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIAftertouchCreator>("com.tarvik.MIDIAftertouchCreator", "Aftertouch Creator", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIMessageCreator>("com.tarvik.MIDIMessageCreator", "Message Creator", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDISysExMessageCreator>("com.tarvik.MIDISysExMessageCreator_8", "SysEx Message Creator (08-byte)", "Building Blocks\tMIDI\t", 8),
        typeRowFor<MIDISysExMessageCreator>("com.tarvik.MIDISysExMessageCreator_16", "SysEx Message Creator (16-byte)", "Building Blocks\tMIDI\t", 16),
        typeRowFor<MIDISysExMessageCreator>("com.tarvik.MIDISysExMessageCreator_32", "SysEx Message Creator (32-byte)", "Building Blocks\tMIDI\t", 32),
        typeRowFor<MIDIMessageExtractor>("com.tarvik.MIDIMessageExtractor", "Message Extractor", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIAftertouchExtractor>("com.tarvik.MIDIAftertouchExtractor", "Aftertouch Extractor", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIChannelPressureCreator>("com.tarvik.MIDIChannelPressureCreator", "Channel Pressure Creator", "Building Blocks\tMIDI\t"),
        typeRowFor<MIDIChannelPressureExtractor>("com.tarvik.MIDIChannelPressureExtractor", "Channel Pressure Extractor", "Building Blocks\tMIDI\t"),
        typeRow<MIDIToValue>("MIDI To Value", "MIDI\t"),
        typeRow<MIDIPitchbendValueFilter>("Pitchbend Value Filter", "MIDI\tFilters\t"),
        typeRowFor<MIDIDummy>("com.tarvik.MIDIDummy", "MIDI Dummy", "Misc\t"),
        typeRowFor<MIDIDummy>("com.tarvik.MIDIDummyTerminal", "MIDI Dummy (Terminal)", "Misc\t", true),
        typeRow<PHIDToMIDI>("HID Data Extractor (MIDI)", "Misc\t"),
        typeRowFor<MIDIInputSelector>("com.tarvik.MIDIInputSelector_8", "MIDI Input Selector", "Routing\tMIDI Input Selectors\t", 8u),
        typeRowFor<MIDIInputSelector>("com.tarvik.MIDIInputSelector_16", "MIDI Input Selector (16)", "Routing\tMIDI Input Selectors\t", 16u),
        typeRowFor<MIDIInputSelector>("com.tarvik.MIDIInputSelector_32", "MIDI Input Selector (32)", "Routing\tMIDI Input Selectors\t", 32u),
        typeRowFor<MIDIInputSelector>("com.tarvik.MIDIInputSelector_64", "MIDI Input Selector (64)", "Routing\tMIDI Input Selectors\t", 64u),
        typeRowFor<MIDIInputSelector>("com.tarvik.MIDIInputSelector_128", "MIDI Input Selector (128)", "Routing\tMIDI Input Selectors\t", 128u),
        typeRowFor<MIDIOutputSelector>("com.tarvik.MIDIOutputSelector_8", "MIDI Output Selector", "Routing\tMIDI Output Selectors\t", 8u),
        typeRowFor<MIDIOutputSelector>("com.tarvik.MIDIOutputSelector_16", "MIDI Output Selector (16)", "Routing\tMIDI Output Selectors\t", 16u),
        typeRowFor<MIDIOutputSelector>("com.tarvik.MIDIOutputSelector_32", "MIDI Output Selector (32)", "Routing\tMIDI Output Selectors\t", 32u),
        typeRowFor<MIDIOutputSelector>("com.tarvik.MIDIOutputSelector_64", "MIDI Output Selector (64)", "Routing\tMIDI Output Selectors\t", 64u),
        typeRowFor<MIDIOutputSelector>("com.tarvik.MIDIOutputSelector_128", "MIDI Output Selector (128)", "Routing\tMIDI Output Selectors\t", 128u),
    };
    // The table is static, so the span outlives this call and callers can keep it. Its length
    // follows from the array, so adding or removing a row needs no count to be changed.
    return kRows;
}

} // namespace tarvik
