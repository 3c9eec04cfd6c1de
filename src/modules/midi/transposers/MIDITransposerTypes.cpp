#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/transposers/FieldRemappers.h"
#include "modules/midi/transposers/NoteRemappers.h"
#include "modules/midi/transposers/NoteTransposers.h"

#include <cstdint>

namespace tarvik {

// The creators of the note transposers, the velocity scaler, the note
// shuffler, the velocity and note-off remappers and the single-value
// channel, note, controller and controller-type remappers.
void registerMIDITransposerModules()
{
    registerModule<MIDIVelocityScaler>();
    registerModule<MIDITranspose>();
    registerModule<BasicMIDINoteTranspose>();
    registerModule<MIDINoteShuffler>();
    registerModule<MIDINoteOffToNoteOn>(typeIdFor(MIDINoteOffToNoteOn::kTypeIds, 0));
    registerModule<MIDINoteOffToNoteOn, std::int32_t>(typeIdFor(MIDINoteOffToNoteOn::kTypeIds, 1));
    registerModule<MIDINoteVelocityRemapper>(typeIdFor(MIDINoteVelocityRemapper::kTypeIds, 0));
    registerModule<MIDINoteVelocityRemapper, std::int32_t>(typeIdFor(MIDINoteVelocityRemapper::kTypeIds, 1));
    registerModule<MIDIChannelRemapper>();
    registerModule<MIDINoteRemapper>();
    registerModule<MIDICCRemapper>();
    registerModule<MIDICCTypeRemapper>();
}

} // namespace tarvik
