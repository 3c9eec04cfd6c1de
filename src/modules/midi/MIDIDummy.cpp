/*
 * Declares a MIDI junction without window, randomizing or presets, then adds its pins.
 */
#include "modules/midi/MIDIDummy.h"

namespace tarvik {

MIDIDummy::MIDIDummy(bool terminal) : EventDummy(SignalMIDI, terminal)
{
    declare(typeIdFor(kTypeIds, terminal), "MIDI Dummy").window(GUINone).removeFlags(FlagRandomize | FlagPresets);
    dummyPins();
}

} // namespace tarvik
