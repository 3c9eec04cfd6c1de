#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/buffers/MIDIBuffer.h"
#include "modules/midi/buffers/MIDISyncedBuffer.h"

namespace tarvik {

// The MIDI loop recorders, in catalogue order.
void registerMIDIBufferModules()
{
    registerModule<MIDIBuffer>();
    registerModule<MIDISyncedBuffer>();
}

} // namespace tarvik
