#pragma once
#include "model/events/MIDIEvent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvik {

// The text form of the map tables ("mapContents" and the map files): every
// field followed by ";", no header, no line breaks.
//   values: index;value; with the value by PDoubleToString, point forced
//           (-2;0.123457;1;0.500000;3;2.0;)
//   events: index;status;data 1;data 2;cents; with the cents in six
//           significant digits (2;144;60;100;0;)
// Reading splits at every ";"; a pair (group of five) whose last field is
// not one number is skipped, an incomplete last one ignored; indexes read
// as decimal integers (leading digits, 0 without any), limited to 32 bits.
// Any thread; allocates.
struct MapText {
    static void appendValue(std::string& text, int32_t index, double value);
    static void appendEvent(std::string& text, int32_t index, const MIDIEvent& event);
    static std::vector<std::pair<int32_t, double>> readValues(const std::string& text);
    static std::vector<std::pair<int32_t, MIDIEvent>> readEvents(const std::string& text);
};

} // namespace tarvik
