/*
 * Sets up the modules that filter, remap and transpose aftertouch: each constructor hands its base
 * class the status 0xA0 and declares the parameters the module offers. In the filter and the
 * remapper, parameter ids 0..127 double as note numbers and 128 is the extra switch. The remapper
 * also reacts to parameter changes, carrying a changed entry over to the same note in other
 * octaves.
 */
#include "modules/midi/filters/AftertouchFilters.h"

#include "model/tables/MIDINoteNames.h"

#include <cstdio>

namespace tarvik {

namespace {

// The format must take a string and then an int, in that order; text beyond 47 characters is cut
// off.
std::string aftertouchText(const char* format, int note)
{
    char text[48];
    std::snprintf(text, sizeof text, format, MIDINoteNames::name(uint8_t(note)), note);
    return text;
}

} // namespace

MIDIAftertouchFilter::MIDIAftertouchFilter()
    : MIDIRoutingFilter(kTypeId, "Aftertouch Filter", 0xA0, Key::Data1, 128)
{
    for (int k = 0; k < 128; ++k)
        boolParam(k, aftertouchText("%s Aftertouch:%3d", k)).control(Control::Checkbox);
    boolParam(kOthersToRejected, "Send non-Aftertouch messages to rejected output").control(Control::Checkbox);
}

MIDIAftertouchPressureFilter::MIDIAftertouchPressureFilter()
    : MIDIRangeFilter(kTypeId, "Aftertouch Pressure Filter", 0xA0, 2)
{
}

MIDIAftertouchRemapperMulti::MIDIAftertouchRemapperMulti()
    : MIDITableRemapper(kTypeId, "Multi Aftertouch Remapper", 0xA0, false)
{
    std::vector<std::string> names;
    for (int k = 0; k < 128; ++k)
        names.push_back(aftertouchText("%s Aftertouch: %3d", k));
    declareTable(names, names, "MIDIAftertouchs");
    boolParam(kOctaveLink, "Relative Octave Link").control(Control::Checkbox);
}

void MIDIAftertouchRemapperMulti::parameterChanged(int id, Parameter* p)
{
    MIDITableRemapper::parameterChanged(id, p);
    if (id < 0 || id >= 128 || linking_ || !param(kOctaveLink).flag())
        return;
    // Setting a linked entry can lead back into parameterChanged; the guard keeps such a call from
    // starting links of its own.
    linking_ = true;
    const int target = param(id).integer();
    link(id, target, -12);
    link(id, target, 12);
    linking_ = false;
}

// Walks away from k by whole octaves and keeps each note's distance: with k = 60 and target 64,
// note 72 gets 76 and note 48 gets 52.
void MIDIAftertouchRemapperMulti::link(int k, int target, int step)
{
    for (int n = k + step; n >= 0 && n <= 127; n += step) {
        // Wide: the target may be any 32-bit value set from outside.
        const int64_t u = int64_t(target) + (n - k);
        // Skips rather than stops, because a target outside 0..127 can come back into range: with
        // note 60 set to 150, note 48 would get 138 and is left alone, but note 36 gets 126.
        if (u < 0 || u > 127)
            continue;
        if (Parameter* linked = getParameter(n)) {
            setParameterInt(linked, static_cast<int>(u));
            fireParameterUpdate(linked, true);
        }
    }
}

MIDIAftertouchTransposer::MIDIAftertouchTransposer()
    : MIDIOffsetTransposer(kTypeId, "Aftertouch Transposer", 0xA0, true)
{
    param(NumberOffset, "Offset for Number").range(-127, 127).step(1).decimals(0).value(0).control(Control::Slider);
    boolParam(WrapNumber, "Wrap Around").value(1).control(Control::Checkbox);
    param(ValueOffset, "Offset for Value").range(-127, 127).step(1).decimals(0).value(0).control(Control::Slider);
    boolParam(WrapValue, "Wrap Around").value(1).control(Control::Checkbox);
}

BasicMIDIAftertouchTransposer::BasicMIDIAftertouchTransposer()
    : MIDISampleTransposer(kTypeId, "Aftertouch Transposer", 0xA0, true)
{
    boolParam(WrapNumber, "Wrap Around Number").value(1).control(Control::Checkbox);
    boolParam(WrapValue, "Wrap Around Value").value(1).control(Control::Checkbox);
}

} // namespace tarvik
