#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/notelogic/GateLatchScaler.h"
#include "modules/midi/notelogic/MIDIComparisonFilter.h"
#include "modules/midi/notelogic/MIDINoteDynamicFilter.h"
#include "modules/midi/notelogic/SwitchFilters.h"

namespace tarvik {

// The creators of the channel, message, system, note, velocity, controller,
// comparison and dynamic note filters, the gate, the note latch and the
// controller value scaler.
void registerMIDINoteLogicModules()
{
    registerModule<MIDIChannelFilter>();
    registerModule<MIDIMessageFilter>();
    registerModule<MIDIMiscSysexFilter>();
    registerModule<MIDINoteFilter>();
    registerModule<MIDINoteFilterRange>();
    registerModule<MIDINoteVelocityFilter>();
    registerModule<MIDICCFilter>();
    registerModule<MIDIComparisonFilter>();
    registerModule<MIDINoteDynamicFilter>();
    registerModule<MIDIGate>();
    registerModule<MIDINoteLatch>();
    registerModule<MIDICCValueScaler>();
}

} // namespace tarvik
