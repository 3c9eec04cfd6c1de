/*
 * Registers creators for three delay modules and for both variants of the quantizer, taking each
 * variant's type id from the class's own table by its bool flag.
 */
#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/timed/MIDIDelays.h"
#include "modules/midi/timed/MIDIQuantizer.h"

namespace tarvik {

// Delays, quantizer, arpeggiators and echo, in catalogue order.
void registerTimedMIDIModules()
{
    registerModule<MIDIDelay>();
    registerModule<MIDIBasicDelay>();
    registerModule<MIDISyncedDelay>();
    registerModule<MIDIQuantizer>(typeIdFor(MIDIQuantizer::kTypeIds, false));
    registerModule<MIDIQuantizer, bool>(typeIdFor(MIDIQuantizer::kTypeIds, true));
}

} // namespace tarvik
