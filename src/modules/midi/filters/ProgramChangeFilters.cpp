/*
 * Sets up the program change (0xC0) modules: each constructor passes the kind and its mode to a
 * base class and declares the parameters that the inherited process() reads by id.
 */
#include "modules/midi/filters/ProgramChangeFilters.h"

#include <cstdio>

namespace tarvik {

namespace {

std::string programText(const char* format, int k)
{
    char text[48];
    std::snprintf(text, sizeof text, format, k);
    return text;
}

} // namespace

MIDIPCFilter::MIDIPCFilter() : MIDIRoutingFilter(kTypeId, "PC Filter", 0xC0, Key::Data1OrReject, 128)
{
    for (int k = 0; k < 128; ++k)
        boolParam(k, programText("Program Change #%3d", k)).control(Control::Checkbox);
    // This id must equal the key count of 128 handed to the base, which looks up the switch for
    // other messages there.
    boolParam(kOthersToRejected, "Send non-Program Change messages to rejected output").control(Control::Checkbox);
}

MIDIPCRemapperMulti::MIDIPCRemapperMulti() : MIDITableRemapper(kTypeId, "Multi PC Remapper", 0xC0, false)
{
    std::vector<std::string> names, choices;
    for (int k = 0; k < 128; ++k) {
        names.push_back(programText(" Program Change # %3d", k));
        choices.push_back(programText(" Program Change #%3d", k));
    }
    declareTable(names, choices, "MIDIPCs");
}

MIDIPCTransposer::MIDIPCTransposer() : MIDIOffsetTransposer(kTypeId, "PC Transposer", 0xC0, false)
{
    param(NumberOffset, "Offset").range(-127, 127).step(1).decimals(0).value(0).control(Control::Slider);
    // With wrap on by default, program 127 shifted by 1 becomes 0 instead of being dropped.
    boolParam(WrapNumber, "Wrap Around").value(1).control(Control::Checkbox);
}

MIDIBasicPCTransposer::MIDIBasicPCTransposer() : MIDISampleTransposer(kTypeId, "PC Transposer", 0xC0, false)
{
    // WrapNumber is id 0 here but id 1 in the offset transposer, as each base has its own Param
    // enum.
    boolParam(WrapNumber, "Wrap Around").value(1).control(Control::Checkbox);
}

} // namespace tarvik
