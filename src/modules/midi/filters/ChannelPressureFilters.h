#pragma once
#include "modules/midi/filters/MIDITableFamily.h"

namespace tarvik {

// "Channel Pressure Filter": channel pressure whose channel switch (0..15,
// all on by default) is on leaves on "Filtered Output", the rest on
// "Rejected Output"; other messages follow parameter 16.
class MIDIChannelPressureFilter : public MIDIRoutingFilter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIChannelPressureFilter";
    static constexpr int kOthersToRejected = 16;
    MIDIChannelPressureFilter();
};

// "Channel Pressure Pressure Filter": channel pressure by its pressure range.
class MIDIChannelPressurePressureFilter : public MIDIRangeFilter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIChannelPressurePressureFilter";
    MIDIChannelPressurePressureFilter();
};

// "Multi Channel Pressure Remapper": moves each channel pressure message to
// the channel its table entry names.
class MIDIChannelPressureRemapperMulti : public MIDITableRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIChannelPressureRemapperMulti";
    MIDIChannelPressureRemapperMulti();
};

} // namespace tarvik
