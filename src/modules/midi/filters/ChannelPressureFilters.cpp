/*
 * Sets up the channel pressure modules by giving their base classes the status 0xD0 and declaring
 * switches or a table with one entry per MIDI channel. Ids and table positions count channels from
 * 0, while the labels count from 1.
 */
#include "modules/midi/filters/ChannelPressureFilters.h"

#include <cstdio>

namespace tarvik {

MIDIChannelPressureFilter::MIDIChannelPressureFilter()
    : MIDIRoutingFilter(kTypeId, "Channel Pressure Filter", 0xD0, Key::Channel, 16)
{
    for (int c = 0; c < 16; ++c)
        boolParam(c, "Channel Pressure " + std::to_string(c + 1)).value(1).control(Control::Checkbox);
    boolParam(kOthersToRejected, "Send non-Channel Pressure messages to rejected output").control(Control::Checkbox);
}

MIDIChannelPressurePressureFilter::MIDIChannelPressurePressureFilter()
    : MIDIRangeFilter(kTypeId, "Channel Pressure Pressure Filter", 0xD0, 1)
{
}

// Sources and targets share one list of sixteen names, so an entry's position stands for the same
// channel on both sides.
MIDIChannelPressureRemapperMulti::MIDIChannelPressureRemapperMulti()
    : MIDITableRemapper(kTypeId, "Multi Channel Pressure Remapper", 0xD0, true)
{
    std::vector<std::string> names;
    for (int c = 0; c < 16; ++c) {
        char text[32];
        std::snprintf(text, sizeof text, "Channel Pressure:%2d", c + 1);
        names.push_back(text);
    }
    declareTable(names, names, "MIDIChannelPressures");
}

} // namespace tarvik
