#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/transport/MIDIToSync.h"
#include "modules/transport/NodletClock.h"
#include "modules/transport/SyncCreator.h"
#include "modules/transport/SyncToDINSync.h"
#include "modules/transport/SyncToMIDI.h"
#include "modules/transport/SyncTransport.h"

namespace tarvik {

// The creators of the built-in transport and clock module types, in catalogue order,
// the ids taken from the classes.
void registerTransportModules()
{
    registerModule<SyncTransport>();
    registerModule<NodletClock>();
    registerModule<MIDIToSync>();
    registerModule<SyncToMIDI>();
    registerModule<SyncToDINSync>();
    registerModule<SyncCreator>();
}

} // namespace tarvik
