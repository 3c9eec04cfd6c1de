#include "modules/Register.h"

#include "model/registry/BasicNodletsCatalogue.h"
#include "modules/midi/MIDIDummy.h"
#include "modules/midi/MIDIInputSelector.h"
#include "modules/midi/MIDIOutputSelector.h"
#include "modules/midi/PHIDToMIDI.h"

#include <cstdint>

namespace tarvik {

// One line per built-in MIDI module type, in catalogue order.
void registerMIDIModules()
{
    constexpr auto reg = &BasicNodletsCatalogue::registerCreator;
    reg("com.tarvik.MIDIDummy", &createNodlet<MIDIDummy>);
    reg("com.tarvik.MIDIDummyTerminal", &createNodlet<MIDIDummy, bool>);
    reg("com.tarvik.PHIDToMIDI", &createNodlet<PHIDToMIDI>);
    reg("com.tarvik.MIDIInputSelector_8", &createNodlet<MIDIInputSelector, std::uint32_t>);
    reg("com.tarvik.MIDIInputSelector_16", &createNodlet<MIDIInputSelector, std::uint32_t>);
    reg("com.tarvik.MIDIInputSelector_32", &createNodlet<MIDIInputSelector, std::uint32_t>);
    reg("com.tarvik.MIDIInputSelector_64", &createNodlet<MIDIInputSelector, std::uint32_t>);
    reg("com.tarvik.MIDIInputSelector_128", &createNodlet<MIDIInputSelector, std::uint32_t>);
    reg("com.tarvik.MIDIOutputSelector_8", &createNodlet<MIDIOutputSelector, std::uint32_t>);
    reg("com.tarvik.MIDIOutputSelector_16", &createNodlet<MIDIOutputSelector, std::uint32_t>);
    reg("com.tarvik.MIDIOutputSelector_32", &createNodlet<MIDIOutputSelector, std::uint32_t>);
    reg("com.tarvik.MIDIOutputSelector_64", &createNodlet<MIDIOutputSelector, std::uint32_t>);
    reg("com.tarvik.MIDIOutputSelector_128", &createNodlet<MIDIOutputSelector, std::uint32_t>);
}

} // namespace tarvik
