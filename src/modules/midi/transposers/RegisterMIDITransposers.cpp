#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/transposers/NoteTransposers.h"

namespace tarvik {

// The creators of the note transposers, the velocity scaler, the note
// shuffler, the velocity and note-off remappers and the single-value
// channel, note, controller and controller-type remappers.
void registerMIDITransposerModules()
{
    registerModule<MIDIVelocityScaler>();
    registerModule<MIDITranspose>();
    registerModule<BasicMIDINoteTranspose>();
}

} // namespace tarvik
