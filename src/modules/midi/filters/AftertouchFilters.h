#pragma once
#include "modules/midi/filters/MIDITableFamily.h"

namespace tarvik {

// "Aftertouch Filter": aftertouch whose note switch (0..127) is on leaves
// on "Filtered Output", other aftertouch on "Rejected Output"; other
// messages follow parameter 128.
class MIDIAftertouchFilter : public MIDIRoutingFilter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIAftertouchFilter";
    static constexpr int kOthersToRejected = 128;
    MIDIAftertouchFilter();
};

// "Aftertouch Pressure Filter": aftertouch by its pressure range.
class MIDIAftertouchPressureFilter : public MIDIRangeFilter {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIAftertouchPressureFilter";
    MIDIAftertouchPressureFilter();
};

// "Multi Aftertouch Remapper": the note of each aftertouch through a table
// of 128 choices. With "Relative Octave Link" on, setting note k's target t
// also sets every note n of k's pitch class to t + (n - k) where that lies
// in 0..127, announcing each change; a full refresh never links.
//
// Threads: parameterChanged links on the thread that set the parameter; the
// guard is used by that thread only.
class MIDIAftertouchRemapperMulti : public MIDITableRemapper {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIAftertouchRemapperMulti";
    static constexpr int kOctaveLink = 128;
    MIDIAftertouchRemapperMulti();
    void parameterChanged(int id, Parameter* p) override;

private:
    void link(int k, int target, int step);
    bool linking_ = false;
};

// "Aftertouch Transposer": shifts note and pressure by two offsets.
class MIDIAftertouchTransposer : public MIDIOffsetTransposer {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDIAftertouchTransposer";
    MIDIAftertouchTransposer();
};

// "Aftertouch Transposer" (building block): note and pressure offsets from
// the two sample inputs at each aftertouch message.
class BasicMIDIAftertouchTransposer : public MIDISampleTransposer {
public:
    static constexpr const char* kTypeId = "com.tarvik.BasicMIDIAftertouchTransposer";
    BasicMIDIAftertouchTransposer();
};

} // namespace tarvik
