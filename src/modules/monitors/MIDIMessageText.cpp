/*
 * Turns the three bytes of a MIDI message into text by switching on the status byte. The short
 * form looks at the high nibble alone, while the spelled-out form handles channel messages that
 * way first and then compares the whole status for system messages. Neither keeps state between
 * calls, so the order of calls does not matter.
 */
#include "modules/monitors/MIDIMessageText.h"

#include "model/tables/MIDINoteNames.h"

#include <cstdio>

namespace tarvik {

bool MIDIMessageText::brief(char* out, size_t size, uint8_t status, uint8_t data1, uint8_t data2)
{
    const int n = data1 & 0x7F;
    const char* name = MIDINoteNames::name(data1);
    switch (status & 0xF0) {
    case 0x80: std::snprintf(out, size, "Note Off(%s)", name); return true;
    case 0x90:
        // The blank after "On" makes both words equally long, so the names line up in a list.
        std::snprintf(out, size, (data2 & 0x7F) ? "Note On (%s)" : "Note Off(%s)", name);
        return true;
    case 0xA0: std::snprintf(out, size, "Aftertouch(%d)", n); return true;
    case 0xB0: std::snprintf(out, size, "CC(%d)", n); return true;
    case 0xC0: std::snprintf(out, size, "Program(%d)", n); return true;
    case 0xD0: std::snprintf(out, size, "Channel Pressure"); return true;
    case 0xE0: std::snprintf(out, size, "Pitch Bend"); return true;
    case 0xF0: std::snprintf(out, size, "Misc Sysex"); return true;
    default: return false;
    }
}

bool MIDIMessageText::spelled(char* out, size_t size, uint8_t status, uint8_t data1, uint8_t data2)
{
    const int c = (status & 0x0F) + 1;
    const int n = data1 & 0x7F;
    const int v = data2 & 0x7F;
    const char* name = MIDINoteNames::name(data1);
    switch (status & 0xF0) {
    case 0x80: std::snprintf(out, size, "Chn: %2d Note Off(%3d - %4s): %3d", c, n, name, v); return true;
    case 0x90:
        std::snprintf(out, size, v ? "Chn: %2d Note On (%3d - %4s): %3d" : "Chn: %2d Note Off(%3d - %4s): %3d", c,
                      n, name, v);
        return true;
    case 0xA0: std::snprintf(out, size, "Chn: %2d Aftertouch(%3d - %4s): %3d", c, n, name, v); return true;
    case 0xB0: std::snprintf(out, size, "Chn: %2d CC(%3d): %3d", c, n, v); return true;
    case 0xC0: std::snprintf(out, size, "Chn: %2d Program(%3d)", c, n); return true;
    case 0xD0: std::snprintf(out, size, "Chn: %2d Channel Pressure: %3d", c, n); return true;
    case 0xE0: {
        // The second data byte carries the upper seven bits. Subtracting 8191.5 and cutting
        // towards zero gives a symmetric range: 0 becomes -8191, 16383 becomes 8191, and both 8191
        // and 8192 show as 0.
        const int bend = (data2 << 7) | data1;
        const int centred = static_cast<int>(static_cast<float>(bend) - 8191.5f);
        std::snprintf(out, size, "Chn: %2d Pitch Bend: %4d", c, centred);
        return true;
    }
    default: break;
    }
    // Channel messages have returned by now. What is left is 0xF0 to 0xFF, where the low nibble is
    // part of the message type and not a channel, or a byte below 0x80, which ends in the default.
    switch (status) {
    case 0xF1: std::snprintf(out, size, "MTC Qtr Frame: %3d", data1); return true;
    case 0xF2: std::snprintf(out, size, "Song Position Ptr: %5d", (data2 << 7) | data1); return true;
    case 0xF3: std::snprintf(out, size, "Song Select: %3d", data1); return true;
    case 0xF6: std::snprintf(out, size, "Tune Request"); return true;
    case 0xF8: std::snprintf(out, size, "Clock"); return true;
    case 0xFA: std::snprintf(out, size, "Start"); return true;
    case 0xFB: std::snprintf(out, size, "Continue"); return true;
    case 0xFC: std::snprintf(out, size, "Stop"); return true;
    case 0xFE: std::snprintf(out, size, "Active Sense"); return true;
    case 0xFF: std::snprintf(out, size, "Reset"); return true;
    default: return false;
    }
}

} // namespace tarvik
