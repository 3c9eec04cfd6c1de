#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/Register.h"
#include "modules/sequencer/MIDIStepSequencer.h"

namespace tarvik {

// The creators of the built-in step sequencing module types.
void registerSequencerModules()
{
    registerModule<MIDIStepSequencer>();
}

} // namespace tarvik
