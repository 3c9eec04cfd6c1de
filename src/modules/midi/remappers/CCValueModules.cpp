/*
 * Sets up four modules that act on control changes (status 0xB0). The two transposers and the
 * filter only configure their base classes and add parameters, while the value remapper has a
 * process of its own.
 */
#include "modules/midi/remappers/CCValueModules.h"

namespace tarvik {

MIDICCTransposer::MIDICCTransposer() : MIDIOffsetTransposer(kTypeId, "CC Transposer", 0xB0, true)
{
    param(NumberOffset, "Offset for Number").range(-127, 127).step(1).decimals(0).value(0).control(Control::Slider);
    boolParam(WrapNumber, "Wrap Around").value(1).control(Control::Checkbox);
    param(ValueOffset, "Offset for Value").range(-127, 127).step(1).decimals(0).value(0).control(Control::Slider);
    boolParam(WrapValue, "Wrap Around").value(1).control(Control::Checkbox);
}

BasicMIDICCTransposer::BasicMIDICCTransposer() : MIDISampleTransposer(kTypeId, "CC Transposer", 0xB0, true)
{
    boolParam(WrapNumber, "Wrap Around Number").value(1).control(Control::Checkbox);
    boolParam(WrapValue, "Wrap Around Value").value(1).control(Control::Checkbox);
}

MIDICCValueFilter::MIDICCValueFilter() : MIDIRangeFilter(kTypeId, "CC Value Filter", 0xB0, 2) {}

MIDICCValueRemapper::MIDICCValueRemapper()
{
    declare(kTypeId, "CC Value Remapper");
    pins(SignalMIDI, 1, 1);
    declareValueEntries("Value %3d");
}

// The old value is the index into the table and its entry the new value: with entry 64 set to 100,
// a 64 leaves as 100. Controller number and channel stay as they are.
void MIDICCValueRemapper::process()
{
    remapEach([this](MIDIEvent& e) {
        if (e.kind() == 0xB0)
            e.data2 = entry(e.data2);
    });
}

} // namespace tarvik
