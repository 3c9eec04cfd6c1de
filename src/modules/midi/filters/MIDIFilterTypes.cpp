#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/filters/AftertouchFilters.h"
#include "modules/midi/filters/ChannelPressureFilters.h"
#include "modules/midi/filters/ProgramChangeFilters.h"

namespace tarvik {

// The creators of the per-value MIDI filters, table remappers and
// transposers of program changes, aftertouch and channel pressure.
void registerMIDIFilterModules()
{
    registerModule<MIDIPCFilter>();
    registerModule<MIDIPCRemapperMulti>();
    registerModule<MIDIPCTransposer>();
    registerModule<MIDIBasicPCTransposer>();
    registerModule<MIDIAftertouchFilter>();
    registerModule<MIDIAftertouchPressureFilter>();
    registerModule<MIDIAftertouchRemapperMulti>();
    registerModule<MIDIAftertouchTransposer>();
    registerModule<BasicMIDIAftertouchTransposer>();
    registerModule<MIDIChannelPressureFilter>();
    registerModule<MIDIChannelPressurePressureFilter>();
    registerModule<MIDIChannelPressureRemapperMulti>();
}

} // namespace tarvik
