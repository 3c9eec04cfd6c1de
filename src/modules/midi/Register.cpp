#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/MIDIDummy.h"
#include "modules/midi/MIDIInputSelector.h"
#include "modules/midi/MIDIOutputSelector.h"
#include "modules/midi/PHIDToMIDI.h"
#include "modules/midi/converters/NoteCreator.h"
#include "modules/midi/converters/NoteExtractor.h"

#include <cstdint>

namespace tarvik {

// The creators of the built-in MIDI module types, in catalogue order,
// the ids taken from the classes.
void registerMIDIModules()
{
    registerModule<MIDIDummy>(typeIdFor(MIDIDummy::kTypeIds, false));
    registerModule<MIDIDummy, bool>(typeIdFor(MIDIDummy::kTypeIds, true));
    registerModule<PHIDToMIDI>();
    registerModules<MIDIInputSelector, std::uint32_t>();
    registerModules<MIDIOutputSelector, std::uint32_t>();
    registerModule<NodletMIDIToFreqAmp>();
    registerModule<NodletMIDINoteCreator>();
}

} // namespace tarvik
