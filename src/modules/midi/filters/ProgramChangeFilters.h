#pragma once
#include "modules/midi/filters/MIDITableFamily.h"

namespace tarvik {

// "PC Filter": program changes whose program switch (0..127) is on leave on
// "Filtered Output", the others (and any with a data 1 of 128 or more) on
// "Rejected Output"; other messages follow parameter 128.
class MIDIPCFilter : public MIDIRoutingFilter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIPCFilter";
    static constexpr int kOthersToRejected = 128;
    MIDIPCFilter();
};

// "Multi PC Remapper": the program of each program change through a table
// of 128 choices.
class MIDIPCRemapperMulti : public MIDITableRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIPCRemapperMulti";
    MIDIPCRemapperMulti();
};

// "PC Transposer": shifts the program by "Offset".
class MIDIPCTransposer : public MIDIOffsetTransposer {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIPCTransposer";
    MIDIPCTransposer();
};

// "PC Transposer" (building block): shifts the program by the sample input
// at each program change.
class MIDIBasicPCTransposer : public MIDISampleTransposer {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIBasicPCTransposer";
    MIDIBasicPCTransposer();
};

} // namespace tarvik
