#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/remappers/CCValueModules.h"
#include "modules/midi/remappers/MessageRemappers.h"
#include "modules/midi/remappers/MultiRemappers.h"

namespace tarvik {

// The creators of the table remappers, the controller transposers, value
// filter and value remapper, and the message remappers.
void registerMIDIRemapperModules()
{
    registerModule<MIDICCRemapperMulti>();
    registerModule<MIDINoteRemapperMulti>();
    registerModule<MIDIChannelRemapperMulti>();
    registerModule<MIDICCTransposer>();
    registerModule<BasicMIDICCTransposer>();
    registerModule<MIDICCValueFilter>();
    registerModule<MIDICCValueRemapper>();
    registerModule<MIDIMessageRemapper>();
    registerModule<MIDIMessageRemapperToPitchbend>();
}

} // namespace tarvik
